#!/usr/bin/env python3
"""Compiles a small line-based test language into byte-code assembly for the golden runner tests.
Statements: show EXPR | try EXPR | let NAME = EXPR | do EXPR | # comment
Scripts:    script NAME ARGC ... return EXPR ... end
"""
import ast, sys, json, re

SIZES = {'push.d': 12, 'push.l': 12, 'push.s': 8, 'push.i': 8, 'push.b': 8, 'push.v': 8, 'pushloc.v': 8,
         'pushglb.v': 8, 'pushi.e': 4, 'call.i': 8, 'pop.v.v': 8}

class Emitter:
    def __init__(self):
        self.lines = []; self.pos = 0; self.labels = 0
    def emit(self, ins):
        m = ins.split()[0]
        size = SIZES.get(m, 4)
        self.lines.append('        ' + ins)
        self.pos += size
    def comment(self, text):
        self.lines.append('; ' + text)
    def label(self, name):
        self.lines.append(name + ':')

def esc(s):
    return '"' + s.replace('\\', '\\\\').replace('"', '\\"').replace('\n', '\\n') + '"'

class Compiler:
    def __init__(self, e, scripts, argnames=()):
        self.e = e; self.scripts = scripts; self.argnames = list(argnames); self.loops = []
    def value(self, node):
        e = self.e
        if isinstance(node, ast.Constant):
            v = node.value
            if isinstance(v, bool):
                e.emit('push.b ' + ('true' if v else 'false')); e.emit('conv.b.v')
            elif isinstance(v, (int, float)):
                e.emit('push.d ' + repr(float(v))); e.emit('conv.d.v')
            elif isinstance(v, str):
                e.emit('push.s ' + esc(v)); e.emit('conv.s.v')
            else:
                raise SystemExit('constant ' + repr(v))
        elif isinstance(node, ast.UnaryOp) and isinstance(node.op, ast.USub) and isinstance(node.operand, ast.Constant):
            e.emit('push.d ' + repr(-float(node.operand.value))); e.emit('conv.d.v')
        elif isinstance(node, ast.UnaryOp) and isinstance(node.op, ast.USub):
            self.value(node.operand); e.emit('neg.v')
        elif isinstance(node, ast.Name):
            n = node.id
            if n == 'undefined': e.emit('call.i scr_undef/0')
            elif n == 'nan': e.emit('push.d nan'); e.emit('conv.d.v')
            elif n == 'inf': e.emit('push.d inf'); e.emit('conv.d.v')
            elif n in self.scripts: e.emit('push.i @' + n); e.emit('conv.i.v')
            elif n in self.argnames: e.emit('push.v arguments.argument%d' % self.argnames.index(n))
            elif n.startswith('glob_'): e.emit('push.v global.' + n[5:])
            elif n.startswith('bltn_'): e.emit('pushbltn.v ' + n[5:])
            elif n.startswith('stat_'): e.emit('push.v static.' + n[5:])
            else: e.emit('pushloc.v ' + n)
        elif isinstance(node, ast.Attribute):
            if isinstance(node.value, ast.Name) and node.value.id in ('global', 'self', 'other'):
                e.emit('push.v %s.%s' % (node.value.id, node.attr))
            else:
                self.value(node.value); e.emit('pushi.e -9'); e.emit('push.v stack.' + node.attr)
        elif isinstance(node, ast.Subscript) and isinstance(node.value, ast.Attribute):
            # element read of a member: obj.name[i]
            self.value(node.value.value); e.emit('pushi.e -9')
            self.value(node.slice); e.emit('conv.v.i'); e.emit('push.v stack.' + node.value.attr + '[]')
        elif isinstance(node, ast.List):
            for el in reversed(node.elts): self.value(el)
            e.emit('call.i @@NewVXLArray@@/%d' % len(node.elts))
        elif isinstance(node, ast.Compare):
            ops = {ast.Lt: 'lt', ast.LtE: 'le', ast.Eq: 'eq', ast.NotEq: 'ne', ast.GtE: 'ge', ast.Gt: 'gt'}
            self.value(node.left); self.value(node.comparators[0])
            e.emit('set.v.v ' + ops[type(node.ops[0])]); e.emit('conv.b.v')
        elif isinstance(node, ast.BinOp):
            ops = {ast.Add: 'add', ast.Sub: 'sub', ast.Mult: 'mul', ast.Div: 'div', ast.Mod: 'mod'}
            self.value(node.left); self.value(node.right); e.emit(ops[type(node.op)] + '.v.v')
        elif isinstance(node, ast.Call):
            f = node.func.id
            if f == 'i32':
                e.emit('push.i %d' % node.args[0].value if isinstance(node.args[0], ast.Constant) else 'push.i -%d' % node.args[0].operand.value); e.emit('conv.i.v'); return
            if f == 'i64':
                a = node.args[0]
                v = a.value if isinstance(a, ast.Constant) else -a.operand.value
                e.emit('push.l %d' % v); e.emit('conv.l.v'); return
            f = {'new': '@@NewVXLObject@@', 'struct': '@@NewObject@@', 'copy_static': '@@CopyStatic@@', 'set_static': '@@SetStatic@@'}.get(f, f)
            for a in reversed(node.args): self.value(a)
            e.emit('call.i %s/%d' % (f, len(node.args)))
        else:
            raise SystemExit('cannot compile ' + ast.dump(node))

    def show(self):
        self.e.emit('call.i show_debug_message/1'); self.e.emit('popz.v')

    def assign(self, text):
        # obj.name = EXPR or obj.name[i] = EXPR
        target, _, expr = text.partition('=')
        t = ast.parse(target.strip(), mode='eval').body
        e = self.e
        self.value(ast.parse(expr.strip(), mode='eval').body)
        if isinstance(t, ast.Subscript) and isinstance(t.value, ast.Attribute):
            self.value(t.value.value); e.emit('pushi.e -9')
            self.value(t.slice); e.emit('conv.v.i'); e.emit('pop.v.v stack.' + t.value.attr + '[]')
        elif isinstance(t, ast.Attribute):
            self.value(t.value); e.emit('pushi.e -9'); e.emit('pop.v.v stack.' + t.attr)
        else:
            raise SystemExit('cannot assign to ' + target)

    def statement(self, line, src):
        e = self.e
        if line.startswith('#'):
            e.comment(line[1:].strip()); return
        kw, _, rest = line.partition(' ')
        if kw == 'show':
            e.comment(src); self.value(ast.parse(rest, mode='eval').body); self.show()
        elif kw == 'do':
            e.comment(src); self.value(ast.parse(rest, mode='eval').body); e.emit('popz.v')
        elif kw == 'let':
            name, _, expr = rest.partition('=')
            name = name.strip()
            e.comment(src); self.value(ast.parse(expr.strip(), mode='eval').body)
            if name.startswith('glob_'): e.emit('pop.v.v global.' + name[5:])
            elif name.startswith('stat_'): e.emit('pop.v.v static.' + name[5:])
            elif name.startswith('self.'): e.emit('pop.v.v ' + name)
            else: e.emit('pop.v.v local.' + name)
        elif kw == 'set':
            e.comment(src); self.assign(rest)
        elif kw == 'return':
            e.comment(src); self.value(ast.parse(rest, mode='eval').body); e.emit('ret.v')
        elif kw == 'for':
            name, _, count = rest.partition(' ')
            n = e.labels; e.labels += 1
            e.comment(src)
            e.emit('push.d 0.0'); e.emit('conv.d.v'); e.emit('pop.v.v local.' + name)
            e.label('for_top_%d' % n)
            e.emit('pushloc.v ' + name); self.value(ast.parse(count, mode='eval').body)
            e.emit('set.v.v lt'); e.emit('bf for_end_%d' % n)
            self.loops.append((name, n))
        elif kw == 'next':
            name, n = self.loops.pop()
            e.emit('pushloc.v ' + name); e.emit('push.d 1.0'); e.emit('conv.d.v'); e.emit('add.v.v')
            e.emit('pop.v.v local.' + name); e.emit('b for_top_%d' % n)
            e.label('for_end_%d' % n)
        elif kw == 'if':
            n = e.labels; e.labels += 1
            e.comment(src); self.value(ast.parse(rest, mode='eval').body)
            e.emit('conv.v.b'); e.emit('bf if_end_%d' % n)
            self.loops.append(('if', n))
        elif kw == 'endif':
            _, n = self.loops.pop()
            e.label('if_end_%d' % n)
        elif kw == 'with':
            n = e.labels; e.labels += 1
            e.comment(src); self.value(ast.parse(rest, mode='eval').body)
            e.emit('conv.v.i'); e.emit('pushenv with_end_%d' % n); e.label('with_body_%d' % n)
            self.loops.append(('with', n))
        elif kw == 'withv':
            # the target as a value below -9 (a struct, an array, undefined or a number)
            n = e.labels; e.labels += 1
            e.comment(src); self.value(ast.parse(rest, mode='eval').body)
            e.emit('pushi.e -9'); e.emit('pushenv with_end_%d' % n); e.label('with_body_%d' % n)
            self.loops.append(('with', n))
        elif kw == 'endwith':
            _, n = self.loops.pop()
            e.label('with_end_%d' % n); e.emit('popenv with_body_%d' % n)
        elif kw == 'static':
            # static NAME = EXPR: the script's one static, set on its first run only
            name, _, expr = rest.partition('=')
            n = e.labels; e.labels += 1
            e.comment(src); e.emit('isstaticok'); e.emit('bt static_done_%d' % n)
            self.value(ast.parse(expr.strip(), mode='eval').body)
            e.emit('pop.v.v static.' + name.strip()); e.emit('setstatic'); e.label('static_done_%d' % n)
        elif kw == 'finish':
            e.comment(src)
            e.emit('push.s "vm-golden end"'); e.emit('conv.s.v'); self.show()
            e.emit('call.i game_end/0'); e.emit('popz.v')
        elif kw in ('try', 'tryreport'):
            e.comment(src)
            n = e.labels; e.labels += 1
            e.emit('push.i -1'); e.emit('conv.i.v'); e.emit('push.i &try_catch_%d' % n); e.emit('conv.i.v')
            e.emit('call.i @@try_hook@@/2'); e.emit('popz.v')
            if rest.startswith('set '):
                self.assign(rest[4:]); e.emit('push.s "ok"'); e.emit('conv.s.v'); self.show()
            else:
                self.value(ast.parse(rest, mode='eval').body); self.show()
            e.emit('call.i @@try_unhook@@/0'); e.emit('popz.v')
            e.emit('b try_done_%d' % n)
            e.label('try_catch_%d' % n)
            e.emit('pop.v.v local.err'); e.emit('call.i @@finish_catch@@/0'); e.emit('popz.v')
            e.emit('push.s "! "'); e.emit('conv.s.v')
            e.emit('pushloc.v err'); e.emit('pushi.e -9'); e.emit('push.v stack.' + ('longMessage' if kw == 'tryreport' else 'message'))
            e.emit('add.v.v'); self.show()
            e.label('try_done_%d' % n)
        else:
            raise SystemExit('unknown statement ' + line)

def compile_file(path, plain=False):
    text = open(path).read().split('\n')
    scripts = {}; main = []; cur = None; events = {}; cure = None; parents = {}
    names = set(l.split()[1] for l in text if l.startswith('script '))
    names.add('scr_undef')
    for l in text:
        s = l.strip()
        if not s: continue
        if s.startswith('script '):
            _, name, argc, *args = s.split()
            cur = (name, int(argc), args, []); continue
        if s.startswith('event '):
            _, obj, etype, sub = s.split()
            cure = (obj, etype, sub if etype == 'collision' and not sub.lstrip('-').isdigit() else int(sub)); events[cure] = []; continue
        if s.startswith('parent '):
            _, child, par = s.split(); parents[child] = par; continue
        if s == 'end':
            if cure: cure = None
            else: scripts[cur[0]] = cur; cur = None
            continue
        (cur[3] if cur else events[cure] if cure else main).append(s)
    out = {}
    e = Emitter()
    c = Compiler(e, names)
    if not plain:
        e.emit('push.s "vm-golden begin"'); e.emit('conv.s.v'); c.show()
    for s in main: c.statement(s, s)
    if not plain and not any(k[0] == 'obj_golden' for k in events) and 'manual_end' not in main:
        e.emit('push.s "vm-golden end"'); e.emit('conv.s.v'); c.show()
        e.emit('call.i game_end/0'); e.emit('popz.v')
    out['main'] = e.lines
    out['events'] = {}
    for key, body in events.items():
        e3 = Emitter(); c3 = Compiler(e3, names)
        for s in body: c3.statement(s, s)
        out['events'][key] = e3.lines
    out['parents'] = parents
    for name, (n, argc, args, body) in scripts.items():
        e2 = Emitter(); c2 = Compiler(e2, names, args)
        for s in body: c2.statement(s, s)
        e2.emit('push.s "no result"'); e2.emit('conv.s.v'); e2.emit('ret.v')
        out[name] = (argc, e2.lines)
    return out

if __name__ == '__main__':
    src, outdir, family = sys.argv[1], sys.argv[2], sys.argv[3]
    # "plain": no golden markers and no automatic end (demo games written in the same language).
    res = compile_file(src, len(sys.argv) > 4 and sys.argv[4] == 'plain')
    hdr = '; Generated from %s.gold: each statement is the comment above its code.\n' % family
    open('%s/%s_create.asm' % (outdir, family), 'w').write(hdr + '\n'.join(res['main']) + '\n')
    scripts = [{'name': 'scr_undef', 'args': 0, 'asm': 'exit.e'}]
    objs = {}
    for (obj, etype, sub), lines in res['events'].items():
        fn = '%s_%s_%s_%s.asm' % (family, obj, etype, sub)
        open('%s/%s' % (outdir, fn), 'w').write(hdr + '\n'.join(lines) + '\n')
        objs.setdefault(obj, []).append({'type': etype, 'subtype': sub, 'asm_file': fn})
    extra_objs = []
    for obj, evs in objs.items():
        if obj == 'obj_golden': continue
        d = {'name': obj, 'events': evs}
        if obj in res['parents']: d['parent'] = res['parents'][obj]
        extra_objs.append(d)
    for child, par in res['parents'].items():
        if child not in objs and child != 'obj_golden': extra_objs.append({'name': child, 'parent': par, 'events': []})
    main_events = objs.get('obj_golden', [])
    for name, v in res.items():
        if name in ('main', 'events', 'parents'): continue
        argc, lines = v
        open('%s/%s_%s.asm' % (outdir, family, name), 'w').write(hdr + '\n'.join(lines) + '\n')
        d = {'name': name, 'args': argc, 'asm_file': '%s_%s.asm' % (family, name)}
        if name.startswith('ctor_'): d['constructor'] = True
        scripts.append(d)
    print(json.dumps({'scripts': scripts, 'objects': extra_objs, 'golden_events': main_events, 'golden_parent': res['parents'].get('obj_golden')}))

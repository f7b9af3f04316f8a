import json,sys
family=sys.argv[1]; gen=json.loads(sys.argv[2]); extra=json.loads(sys.argv[3]) if len(sys.argv)>3 else {}
scripts=gen['scripts']
g={"name":"vm_golden_"+family,"display_name":"Interpreter golden: "+family,"window":{"width":64,"height":64},"speed":60}
g.update(extra.get('top',{}))
g["scripts"]=scripts+extra.get('scripts',[])
golden={"name":"obj_golden","visible":True,"events":[{"type":"create","asm_file":family+"_create.asm"}]+gen['golden_events']}
if gen.get('golden_parent'): golden["parent"]=gen['golden_parent']
golden.update(extra.get('golden',{}))
for o in gen['objects']: o.update(extra.get('object_fields',{}).get(o['name'],{}))
g["objects"]=[golden]+gen['objects']+extra.get('objects',[])
room={"name":"rm_golden","caption":"Golden","width":64,"height":64,"speed":60,"instances":[{"object":"obj_golden","x":0,"y":0}]+extra.get('instances',[])}
room.update(extra.get('golden_room',{}))
g["rooms"]=[room]+extra.get('rooms',[])
print(json.dumps(g,indent=2))

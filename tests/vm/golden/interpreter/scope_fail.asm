; Reads a variable of an instance id that names no instance: the read fails with an error.
        push.v 100099.val
        ret.v

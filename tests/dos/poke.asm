; POKE.COM: the end-to-end tests' writer in place. It opens the existing
; file its command tail names for writing, as DOS's open does (the file is
; not cut), and writes a host script over its first bytes, the way a DOS
; program would turn a host program into its own. The errorlevel says how
; far it came:
;
;   0  written        1  the open was refused        2  the write was refused
;
; Assemble with: nasm -f bin -o POKE.COM poke.asm

        org 100h

start:
        mov si, 81h                     ; the tail's first word, made ASCIIZ
        xor ch, ch
        mov cl, [80h]
.blank: jcxz .name
        cmp byte [si], ' '
        jne .name
        inc si
        dec cx
        jmp .blank
.name:  mov dx, si
.scan:  jcxz .end
        cmp byte [si], ' '
        je .end
        cmp byte [si], 13
        je .end
        inc si
        dec cx
        jmp .scan
.end:   mov byte [si], 0

.open:  mov ax, 3D01h                   ; open for writing, not cut
        int 21h
        mov bl, 1
        jc .quit
        mov bx, ax
        mov ah, 40h
        mov cx, script_len
        mov dx, script
        int 21h
        mov bl, 2
        jc .quit
        cmp ax, script_len
        jne .quit
        mov ah, 3Eh
        int 21h
        xor bl, bl
.quit:  mov al, bl
        mov ah, 4Ch
        int 21h

script          db '#!/bin/sh', 10, 'echo poked >&2', 10, 'exit 42', 10
script_len      equ $ - script

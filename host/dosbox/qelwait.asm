; QELWAIT.COM: the DOS side of a DOSBox kept ready. Its command tail names
; the launch pipe on the run's private drive; it blanks the screen, opens
; the pipe and reads it. A read of an empty pipe holds the whole of DOSBox
; still in the host's read, taking no time of the host's processor, until
; the machine writes a launch there. A launch is a list of files, each
; written to its DOS path; then the keys typed so far are dropped and it
; ends with errorlevel 0, and DOSBox's autoexec calls the batch among them.
; A pipe that ends first (its keeper went away) or a list it cannot read
; ends it with errorlevel 1, and the autoexec ends DOSBox.
;
;   'F' PATH 0 LENGTH(2) BYTES   a file: its DOS path, its length, its bytes
;   'G'                          the end of the list
;
; host/dosbox/ready_dosbox.cpp carries the assembled bytes (a test
; assembles this file again and compares): nasm -f bin -o QELWAIT.COM qelwait.asm

        org 100h

start:
        mov ax, 0003h                   ; a blank screen: nothing of DOSBox's
        int 10h                         ; own start stays on it while it waits
        mov ah, 01h                     ; and no cursor
        mov cx, 2000h
        int 10h
        mov dx, 3DAh                    ; DOSBox draws frames only while it
        mov cx, 3                       ; runs: let it draw the blank screen
.frame: in al, dx                       ; whole (a frame from one vertical
        test al, 8                      ; retrace to the next) before the
        jnz .frame                      ; read holds it
.trace: in al, dx
        test al, 8
        jz .trace
        loop .frame

        mov si, 81h                     ; the pipe's path: the tail's first word
.blank: lodsb
        cmp al, ' '
        je .blank
        cmp al, 0Dh
        je fail
        lea dx, [si - 1]
.word:  lodsb
        cmp al, ' '
        ja .word
        mov byte [si - 1], 0
        mov ax, 3D00h                   ; open it for reading
        int 21h
        jc fail
        mov [pipe], ax

record: mov cx, 1
        mov dx, tag
        call take
        cmp byte [tag], 'G'
        je done
        cmp byte [tag], 'F'
        jne fail
        mov di, path                    ; the path, up to its 0
.name:  mov cx, 1
        mov dx, di
        call take
        cmp byte [di], 0
        je .named
        inc di
        cmp di, path + path_size
        jb .name
        jmp fail
.named: mov cx, 2
        mov dx, length
        call take
        mov ah, 3Ch                     ; create the file
        xor cx, cx
        mov dx, path
        int 21h
        jc fail
        mov [file], ax
.copy:  mov cx, [length]
        jcxz .close
        cmp cx, buffer_size
        jbe .part
        mov cx, buffer_size
.part:  sub [length], cx
        mov dx, buffer
        call take
        mov ah, 40h
        mov bx, [file]
        int 21h
        jc fail
        cmp ax, cx
        jne fail
        jmp .copy
.close: mov ah, 3Eh
        mov bx, [file]
        int 21h
        jmp record

done:   mov ah, 01h                     ; the program gets only the keys
        int 16h                         ; typed after it starts
        jz .empty
        xor ah, ah
        int 16h
        jmp done
.empty: mov ax, 4C00h
        int 21h

fail:   mov ax, 4C01h
        int 21h

; Reads exactly CX bytes of the pipe to DX, or fails (the end of the
; program, so what stands on the stack no longer matters).
take:   mov ah, 3Fh
        mov bx, [pipe]
        int 21h
        jc fail
        cmp ax, cx
        jne fail
        ret

path_size       equ 80
buffer_size     equ 1024

        section .bss
pipe            resw 1
file            resw 1
length          resw 1
tag             resb 1
path            resb path_size
buffer          resb buffer_size

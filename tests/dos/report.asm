; REPORT.COM: the end-to-end tests' DOS program. It writes what DOS handed
; it to C:\REPORT.TXT, then ends with the errorlevel the first number of its
; command tail names (0 without one). A "~" in the tail makes it wait a
; second first, so that a test can type while it runs.
;
;   tail=[<the command tail, byte for byte>]
;   dir=<the current drive and directory>
;   mode=<the BIOS video mode, two hex digits>
;
; Assemble with: nasm -f bin -o REPORT.COM report.asm

        org 100h

start:
        mov di, 81h                     ; a "~" in the tail: wait a second
        xor ch, ch
        mov cl, [80h]
        mov al, '~'
        jcxz .report
        repne scasb
        jne .report
        push ds
        xor ax, ax
        mov ds, ax
        mov bx, [46Ch]                  ; the BIOS tick count, 18.2 a second
.wait:  sti
        hlt
        mov ax, [46Ch]
        sub ax, bx
        cmp ax, 18
        jb .wait
        pop ds

.report:
        mov ah, 3Ch                     ; create C:\REPORT.TXT
        xor cx, cx
        mov dx, report_name
        int 21h
        jc fail
        mov [handle], ax

        mov dx, tail_label              ; tail=[...]
        mov cx, tail_label_len
        call write
        mov dx, 81h
        xor ch, ch
        mov cl, [80h]
        call write
        mov dx, tail_end
        mov cx, tail_end_len
        call write

        mov ah, 19h                     ; dir=X:\...
        int 21h
        add al, 'A'
        mov [drive], al
        mov ah, 47h
        xor dl, dl
        mov si, directory
        int 21h
        mov di, directory               ; the directory's length
        xor al, al
        mov cx, 64
        repne scasb
        mov cx, di
        sub cx, directory + 1
        add cx, 3
        push cx
        mov dx, dir_label
        mov cx, 4
        call write
        pop cx
        mov dx, drive
        call write
        mov dx, crlf
        mov cx, 2
        call write

        mov ah, 0Fh                     ; mode=NN
        int 10h
        mov bl, al
        shr al, 4
        call hex_digit
        mov [mode_digits], al
        mov al, bl
        and al, 0Fh
        call hex_digit
        mov [mode_digits + 1], al
        mov dx, mode_label
        mov cx, mode_label_len
        call write

        mov ah, 3Eh
        mov bx, [handle]
        int 21h

        mov si, 81h                     ; the first number in the tail
        xor ch, ch
        mov cl, [80h]
        xor bx, bx
        xor ah, ah
.skip:  jcxz .done
        lodsb
        dec cx
        sub al, '0'
        cmp al, 9
        ja .skip
.digit: xor ah, ah                      ; bx = bx * 10 + digit
        push ax
        mov ax, bx
        mov dx, 10
        mul dx
        pop dx
        add ax, dx
        mov bx, ax
        jcxz .done
        lodsb
        dec cx
        sub al, '0'
        cmp al, 9
        jbe .digit
.done:  mov al, bl
        mov ah, 4Ch
        int 21h

fail:   mov ax, 4CFFh
        int 21h

; Writes CX bytes at DX to the report.
write:  mov ah, 40h
        mov bx, [handle]
        int 21h
        ret

hex_digit:
        add al, '0'
        cmp al, '9'
        jbe .ok
        add al, 'A' - '9' - 1
.ok:    ret

report_name     db 'C:\REPORT.TXT', 0
tail_label      db 'tail=['
tail_label_len  equ $ - tail_label
tail_end        db ']', 13, 10
tail_end_len    equ $ - tail_end
crlf            db 13, 10
mode_label      db 'mode='
mode_digits     db '00', 13, 10
mode_label_len  equ $ - mode_label
handle          dw 0
dir_label       db 'dir='
drive           db 'A:\'
directory       times 65 db 0

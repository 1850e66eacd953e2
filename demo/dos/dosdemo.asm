; DOSDEMO.COM: the demo palmtop's DOS program. It runs in DOSBox when QEL
; launches it, shows the date and the text mode it finds, and waits for a
; key (a minute at most, so a run with no keyboard still ends).
;
; Assemble with: nasm -f bin -o DOSDEMO.COM dosdemo.asm

        org 100h

start:
        mov dx, greeting
        call print

        mov dx, date_label              ; the date, as DOS keeps it
        call print
        mov ah, 2Ah
        int 21h                         ; cx = year, dh = month, dl = day
        push dx
        mov ax, cx
        call print_number
        mov al, '-'
        call print_char
        pop dx
        push dx
        mov al, dh
        call print_two_digits
        mov al, '-'
        call print_char
        pop dx
        mov al, dl
        call print_two_digits
        mov dx, crlf
        call print

        mov dx, mode_label              ; the BIOS text mode and its columns
        call print
        mov ah, 0Fh
        int 10h                         ; al = mode, ah = columns
        push ax
        call print_hex_byte
        mov dx, mode_middle
        call print
        pop ax
        mov al, ah
        xor ah, ah
        call print_number
        mov dx, mode_end
        call print

        mov dx, tail_label              ; what QEL passed on
        call print
        xor bh, bh
        mov bl, [80h]
        mov byte [81h + bx], '$'
        mov dx, 81h
        call print
        mov dx, tail_end
        call print

        mov dx, prompt
        call print
        push ds                         ; wait for a key, a minute at most
        xor ax, ax
        mov ds, ax
        mov bx, [46Ch]                  ; the BIOS tick count, 18.2 a second
        pop ds
.wait:  mov ah, 01h
        int 16h
        jnz .key
        sti
        hlt
        push ds
        xor ax, ax
        mov ds, ax
        mov ax, [46Ch]
        pop ds
        sub ax, bx
        cmp ax, 1092
        jb .wait
        jmp .done
.key:   xor ah, ah
        int 16h
.done:  mov ax, 4C00h
        int 21h

; Prints the "$"-ended text at DX.
print:  mov ah, 09h
        int 21h
        ret

print_char:
        mov dl, al
        mov ah, 02h
        int 21h
        ret

; Prints AX in decimal.
print_number:
        mov bx, 10
        xor cx, cx
.split: xor dx, dx
        div bx
        push dx
        inc cx
        test ax, ax
        jnz .split
.out:   pop ax
        add al, '0'
        call print_char
        loop .out
        ret

; Prints AL (0 to 99) in two decimal digits.
print_two_digits:
        xor ah, ah
        mov bl, 10
        div bl
        push ax
        add al, '0'
        call print_char
        pop ax
        mov al, ah
        add al, '0'
        jmp print_char

; Prints AL in two hex digits.
print_hex_byte:
        push ax
        shr al, 4
        call .digit
        pop ax
        and al, 0Fh
.digit: add al, '0'
        cmp al, '9'
        jbe .show
        add al, 'A' - '9' - 1
.show:  jmp print_char

greeting        db 13, 10, 'QEL demo: a DOS program of our own,', 13, 10
                db 'running in DOSBox.', 13, 10, 13, 10, '$'
date_label      db 'Today is $'
mode_label      db 'The text mode is $'
mode_middle     db 'h, $'
mode_end        db ' columns.', 13, 10, '$'
tail_label      db 'QEL passed on: [$'
tail_end        db ']', 13, 10, '$'
prompt          db 13, 10, 'Press any key to return to QEL...$'
crlf            db 13, 10, '$'

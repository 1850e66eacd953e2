; PATTERN.COM: the window tests' DOS program. It sets the CGA's 640 x 200
; two-colour graphics mode (BIOS mode 6), the palmtop's own screen, paints a
; known pattern, waits for a key (a minute at most), writes the key's BIOS
; code to C:\PATTERN.TXT as "key=XXXX" and ends with errorlevel 7 (1 when
; no key came).
;
; The pattern, in screen pixels (x 0 to 639, y 0 to 199), lit = set bit:
;   a frame: rows 0 and 199, columns 0 and 639
;   stripes one pixel wide, rows 20 to 59: x 24 to 295 every even column,
;     x 344 to 615 every even row
;   a block: rows 80 to 119, x 96 to 199
;   a block: rows 140 to 179, x 440 to 599
;
; Assemble with: nasm -f bin -o PATTERN.COM pattern.asm

        org 100h

start:
        mov ax, 0006h                   ; 640 x 200, two colours; clears the screen
        int 10h
        mov ax, 0B800h
        mov es, ax
        cld
        xor bx, bx                      ; bx = y

.row:   mov di, bx                      ; di = (y & 1) * 2000h + (y >> 1) * 80
        shr di, 1
        mov ax, 80
        mul di
        mov di, ax
        test bl, 1
        jz .even
        add di, 2000h
.even:  mov [row_start], di

        cmp bx, 0                       ; the frame's top and bottom rows
        je .full
        cmp bx, 199
        jne .sides
.full:  mov al, 0FFh
        mov cx, 80
        rep stosb
        jmp .next

.sides: or byte [es:di], 80h            ; columns 0 and 639
        or byte [es:di + 79], 01h

        cmp bx, 20                      ; the stripes
        jb .blocks
        cmp bx, 59
        ja .blocks
        mov di, [row_start]
        add di, 3                       ; x 24 to 295: 34 bytes, even columns lit
        mov al, 0AAh
        mov cx, 34
        rep stosb
        mov di, [row_start]
        add di, 43                      ; x 344 to 615: 34 bytes, lit on even rows
        xor al, al
        test bl, 1
        jnz .odd
        mov al, 0FFh
.odd:   mov cx, 34
        rep stosb
        jmp .next

.blocks:
        cmp bx, 80                      ; the first block
        jb .second
        cmp bx, 119
        ja .second
        mov di, [row_start]
        add di, 12                      ; x 96 to 199: bytes 12 to 24
        mov al, 0FFh
        mov cx, 13
        rep stosb
        jmp .next

.second:
        cmp bx, 140                     ; the second block
        jb .next
        cmp bx, 179
        ja .next
        mov di, [row_start]
        add di, 55                      ; x 440 to 599: bytes 55 to 74
        mov al, 0FFh
        mov cx, 20
        rep stosb

.next:  inc bx
        cmp bx, 200
        jb .row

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
        mov ax, 4C01h
        int 21h

.key:   xor ah, ah
        int 16h
        mov [code], ax
        mov di, digits                  ; four hex digits, the high one first
        mov cx, 4
.digit: rol word [code], 4
        mov al, [code]
        and al, 0Fh
        add al, '0'
        cmp al, '9'
        jbe .put
        add al, 'A' - '9' - 1
.put:   mov [di], al
        inc di
        loop .digit

        mov ah, 3Ch                     ; create C:\PATTERN.TXT
        xor cx, cx
        mov dx, report_name
        int 21h
        jc .done
        mov bx, ax
        mov ah, 40h
        mov cx, report_len
        mov dx, report
        int 21h
        mov ah, 3Eh
        int 21h
.done:  mov ax, 4C07h
        int 21h

report_name     db 'C:\PATTERN.TXT', 0
report          db 'key='
digits          db '0000', 13, 10
report_len      equ $ - report
code            dw 0
row_start       dw 0

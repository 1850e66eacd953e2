; SERIAL.COM: the end-to-end tests' serial port writer. It writes a line to
; the first serial port at the UART's own ports (3F8h), as a DOS program
; that drives the port itself does, then waits a second so that whatever
; carries the port has sent it before the program ends.
;
; Assemble with: nasm -f bin -o SERIAL.COM serial.asm

        org 100h

start:
        mov dx, 3FBh                    ; line control: divisor latch
        mov al, 80h
        out dx, al
        mov dx, 3F8h                    ; divisor 12: 9600 bits a second
        mov al, 12
        out dx, al
        inc dx
        xor al, al
        out dx, al
        mov dx, 3FBh                    ; 8 data bits, no parity, 1 stop bit
        mov al, 03h
        out dx, al

        mov si, line
.next:  lodsb
        or al, al
        jz .wait
        mov bl, al
        mov dx, 3FDh                    ; line status: wait for room to send
        mov cx, 0FFFFh
.ready: in al, dx
        test al, 20h
        loopz .ready
        mov dx, 3F8h
        mov al, bl
        out dx, al
        jmp .next

.wait:  push ds                         ; a second of BIOS ticks, 18.2 a second
        xor ax, ax
        mov ds, ax
        mov bx, [46Ch]
.tick:  sti
        hlt
        mov ax, [46Ch]
        sub ax, bx
        cmp ax, 18
        jb .tick
        pop ds
        mov ax, 4C00h
        int 21h

line    db 'QEL serial line', 13, 10, 0

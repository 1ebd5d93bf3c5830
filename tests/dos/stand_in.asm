; A stand-in for ZUKIRA.EXE, assembled by nasm as a .COM image (DOS loads a
; file without the MZ signature as one, whatever its extension). Each run
; appends its command tail, between [ and ], and CR LF to TAIL.LOG, then
; writes ZUKIRAEX.BAT with one line that appends MEMO.TXT to RAN.TXT. Both
; files go into the current directory. Exit code 0, or 1 when DOS refuses a
; file.
        cpu 8086
        org 100h

start:
        mov dx, log_name
        mov ax, 3D01h           ; open for writing
        int 21h
        jnc .opened
        mov ah, 3Ch             ; or create
        xor cx, cx
        int 21h
        jc fail
.opened:
        mov bx, ax
        mov ax, 4202h           ; to its end
        xor cx, cx
        xor dx, dx
        int 21h
        mov dx, open_bracket
        mov cx, 1
        call write
        mov dx, 81h             ; the tail, its length in the PSP at 80h
        xor cx, cx
        mov cl, [80h]
        call write
        mov dx, close_bracket
        mov cx, 3
        call write
        mov ah, 3Eh
        int 21h

        mov dx, script_name
        mov ah, 3Ch
        xor cx, cx
        int 21h
        jc fail
        mov bx, ax
        mov dx, script
        mov cx, script_end - script
        call write
        mov ah, 3Eh
        int 21h
        mov ax, 4C00h
        int 21h

fail:
        mov ax, 4C01h
        int 21h

; Writes CX bytes from DX to the file BX; the whole program fails otherwise.
write:
        jcxz .done
        mov ah, 40h
        int 21h
        jc fail
.done:
        ret

log_name      db 'TAIL.LOG', 0
script_name   db 'ZUKIRAEX.BAT', 0
open_bracket  db '['
close_bracket db ']', 13, 10
script        db 'TYPE MEMO.TXT>>RAN.TXT', 13, 10
script_end:

@ECHO OFF
REM ZUKIRA.BAT: starts the program ZUKIRA.EXE with a file name, then runs
REM the command that the program wrote into ZUKIRAEX.BAT.
REM ZUKIRA.BAT: ファイル名を付けて ZUKIRA.EXE を起動し、プログラムが
REM ZUKIRAEX.BAT に書いたコマンドを実行します。
REM
REM The @ of @ECHO OFF needs MS-DOS 3.3 or later. On MS-DOS 2.10 to 3.2
REM write the first line as ECHO OFF: that line alone is then shown.
REM 1行目の @ECHO OFF の @ は MS-DOS 3.3 以降で使えます。MS-DOS 2.10 から
REM 3.2 では1行目を ECHO OFF にしてください(その行だけは画面に出ます)。
REM
REM Where each file goes:
REM   ZUKIRA.BAT    a directory on PATH that comes before the one of
REM                 ZUKIRA.EXE, so that ZUKIRA MEMO.TXT runs this file
REM                 (in one and the same directory DOS would run the
REM                 program first, and without the /BAT it refuses)
REM   ZUKIRA.EXE    any directory on PATH
REM   ZUKIRA.CFG    the directory that SET ZUKIRA= names, else A:\
REM   ZUKIRAEX.BAT  written by the program into the current directory,
REM                 and run from there
REM 置き場所:
REM   ZUKIRA.BAT    PATH のうち ZUKIRA.EXE より前にあるディレクトリ。
REM                 ZUKIRA MEMO.TXT でこのファイルが実行されるように
REM                 します(同じディレクトリに置くと DOS はプログラムを
REM                 先に実行し、/BAT がないためプログラムは断ります)
REM   ZUKIRA.EXE    PATH のどこかのディレクトリ
REM   ZUKIRA.CFG    SET ZUKIRA= で指定したディレクトリ、なければ A:\
REM   ZUKIRAEX.BAT  プログラムがカレントディレクトリに書き、そこから
REM                 実行されます
IF EXIST ZUKIRAEX.BAT DEL ZUKIRAEX.BAT
ZUKIRA.EXE %1 /BAT
IF EXIST ZUKIRAEX.BAT ZUKIRAEX

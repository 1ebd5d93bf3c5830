@ECHO OFF
REM ZUKIRA.BAT: starts the program ZUKIRA.EXE with a file name, then runs
REM the command that the program wrote into ZUKIRAEX.BAT.
REM Where each file goes:
REM   ZUKIRA.BAT    a directory on PATH that comes before the one of
REM                 ZUKIRA.EXE, so that ZUKIRA MEMO.TXT runs this file
REM                 (in one and the same directory DOS would run the
REM                 program first, and without the /BAT it refuses)
REM   ZUKIRA.EXE    any directory on PATH
REM   ZUKIRA.CFG    the directory that SET ZUKIRA= names, else A:\
REM   ZUKIRAEX.BAT  written by the program into the current directory,
REM                 and run from there
IF EXIST ZUKIRAEX.BAT DEL ZUKIRAEX.BAT
ZUKIRA.EXE %1 /BAT
IF EXIST ZUKIRAEX.BAT ZUKIRAEX

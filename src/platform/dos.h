// The MS-DOS and PC-9801 services that the program uses, as four small
// interfaces, each in a header of its own: DosFiles (dos_files.h: opening and
// reading files), DosConsole (dos_console.h: standard output, the report
// route, the screen, the keyboard, standard input and the printer that the
// screen echoes to), Pc98Console (pc98_console.h: the console state that is
// set up and restored) and DosProcess (dos_process.h: command tail,
// environment, program loading and the end). Dos is the machine that is all
// four: the run holds it (runtime/run.h) and hands each part the interface
// it uses, the reader DosFiles, the console DosConsole and Pc98Console, the
// steps that read the command tail and the environment, start the
// interpreter and end the run DosProcess.
//
// Everything above this layer speaks DOS: CP932 byte strings, DOS paths, DOS
// outcomes. Three implementations of Dos stand behind it: PosixDos (the POSIX
// host) and WindowsDos (the Windows console), which share what they do alike
// in HostBase (host_base.h), and FakeDos (an in-memory machine that unit
// tests and the fuzz targets script and inspect).
#pragma once

#include "platform/dos_console.h"
#include "platform/dos_files.h"
#include "platform/dos_process.h"
#include "platform/pc98_console.h"

namespace zukira::platform {

class Dos : public DosFiles,
            public DosConsole,
            public Pc98Console,
            public DosProcess {};

}  // namespace zukira::platform

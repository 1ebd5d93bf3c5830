// The drives of the Windows host (WindowsDrives, host_win_drives.h).

/* TOOL.exe: lets a Windows test program under Wine read the output of a Linux
 * tool (pdftotext) it starts by name. Wine starts Linux programs with the
 * Linux side's own standard output, not the Windows pipe the test reads, so
 * this Windows program has the tool (through TOOL-unix.exe, a link to
 * unix-tool.sh) write its output into a file, waits for the file's end mark,
 * and copies it to its own standard output. */
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <string.h>
#include <windows.h>

int main(int argc, char **argv) {
    char self[MAX_PATH], dir[MAX_PATH], tmp[MAX_PATH], done[MAX_PATH + 8], cmd[32768];
    GetModuleFileNameA(NULL, self, MAX_PATH);
    strcpy(dir, self);
    char *base = strrchr(dir, '\\');
    *base++ = 0;
    char tool[MAX_PATH];
    strcpy(tool, base);
    tool[strlen(tool) - 4] = 0; /* ".exe" */
    char tmpdir[MAX_PATH];
    GetTempPathA(MAX_PATH, tmpdir);
    GetTempFileNameA(tmpdir, "qft", 0, tmp);
    snprintf(done, sizeof done, "%s.done", tmp);
    int n = snprintf(cmd, sizeof cmd, "\"%s\\%s-unix.exe\"", dir, tool);
    for (int i = 1; i < argc; ++i)
        n += snprintf(cmd + n, sizeof cmd - n, " \"%s\"", argv[i]);
    SetEnvironmentVariableA("QF_UNIX_TOOL_OUT", tmp);
    SetEnvironmentVariableA("QF_UNIX_TOOL_DONE", done);
    STARTUPINFOA si = {sizeof si};
    PROCESS_INFORMATION pi;
    if (!CreateProcessA(NULL, cmd, NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi)) {
        fprintf(stderr, "%s: cannot start %s\n", tool, cmd);
        return 127;
    }
    for (int waited = 0; GetFileAttributesA(done) == INVALID_FILE_ATTRIBUTES; waited += 20) {
        if (waited > 120000)
            return 124;
        Sleep(20);
    }
    int rc = 0;
    FILE *d = fopen(done, "r");
    if (d) {
        if (fscanf(d, "%d", &rc) != 1)
            rc = 1;
        fclose(d);
    }
    _setmode(_fileno(stdout), _O_BINARY);
    FILE *f = fopen(tmp, "rb");
    if (f) {
        char buf[65536];
        size_t got;
        while ((got = fread(buf, 1, sizeof buf, f)) > 0)
            fwrite(buf, 1, got, stdout);
        fclose(f);
    }
    fflush(stdout);
    DeleteFileA(tmp);
    DeleteFileA(done);
    return rc;
}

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
#include <wchar.h>
#include <windows.h>

/* The rest of this program's own command line, as Windows gave it (quotes and
 * all, in UTF-16: a file name may be Chinese). */
static const wchar_t *arguments(void) {
    const wchar_t *p = GetCommandLineW();
    int quoted = 0;
    for (; *p && (quoted || (*p != L' ' && *p != L'\t')); ++p)
        if (*p == L'"')
            quoted = !quoted;
    return p;
}

int main(void) {
    wchar_t self[MAX_PATH], tmp[MAX_PATH], done[MAX_PATH + 8], tmpdir[MAX_PATH];
    static wchar_t cmd[32768];
    GetModuleFileNameW(NULL, self, MAX_PATH);
    wchar_t *dot = wcsrchr(self, L'.');
    *dot = 0; /* ".exe" */
    GetTempPathW(MAX_PATH, tmpdir);
    GetTempFileNameW(tmpdir, L"qft", 0, tmp);
    swprintf(done, MAX_PATH + 8, L"%ls.done", tmp);
    swprintf(cmd, 32768, L"\"%ls-unix.exe\"%ls", self, arguments());
    SetEnvironmentVariableW(L"QF_UNIX_TOOL_OUT", tmp);
    SetEnvironmentVariableW(L"QF_UNIX_TOOL_DONE", done);
    STARTUPINFOW si = {sizeof si};
    PROCESS_INFORMATION pi;
    if (!CreateProcessW(NULL, cmd, NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi)) {
        fwprintf(stderr, L"cannot start %ls\n", cmd);
        return 127;
    }
    for (int waited = 0; GetFileAttributesW(done) == INVALID_FILE_ATTRIBUTES; waited += 20) {
        if (waited > 120000)
            return 124;
        Sleep(20);
    }
    int rc = 0;
    FILE *d = _wfopen(done, L"r");
    if (d) {
        if (fscanf(d, "%d", &rc) != 1)
            rc = 1;
        fclose(d);
    }
    _setmode(_fileno(stdout), _O_BINARY);
    FILE *f = _wfopen(tmp, L"rb");
    if (f) {
        char buf[65536];
        size_t got;
        while ((got = fread(buf, 1, sizeof buf, f)) > 0)
            fwrite(buf, 1, got, stdout);
        fclose(f);
    }
    fflush(stdout);
    DeleteFileW(tmp);
    DeleteFileW(done);
    return rc;
}

#!/usr/bin/env bash
# make windows: cross-builds Quillfen for 64-bit Windows and packs it.
#   1. the Debian packages of the cross build (install-deps.sh)
#   2. the Windows libraries, built once into ~/.cache/quillfen-windows (build-libs.sh)
#   3. the program, the demo generator and the tests in build-windows/
#   4. build-windows/Quillfen-<version>-win64/ with every DLL, plugin, the Chinese
#      Qt catalogue, the manual and a Chinese font; its .zip and the NSIS installer
#      Quillfen-<version>-win64-setup.exe beside it.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/../.." && pwd)
HERE=$ROOT/scripts/windows
CACHE=${QF_WIN_CACHE:-$HOME/.cache/quillfen-windows}
PREFIX=$CACHE/prefix
BUILD=${QF_WIN_BUILD:-$ROOT/build-windows}
JOBS=${QF_WIN_JOBS:-3}
HOST=x86_64-w64-mingw32
NICE=(nice -n 10)
VERSION=$(sed -n 's/^project(Quillfen VERSION \([0-9.]*\).*/\1/p' "$ROOT/CMakeLists.txt")
NAME=Quillfen-$VERSION-win64
STAGE=$BUILD/$NAME
export QF_WIN_PREFIX=$PREFIX
start=$(date +%s)

bash "$HERE/install-deps.sh"
bash "$HERE/build-libs.sh"

# The pictures as PNG files, drawn by the host's Qt SVG (the Windows Qt has none).
mkdir -p "$BUILD"
tool=$CACHE/host/svgtopng
if [ ! -x "$tool" ] || [ "$HERE/svgtopng.cpp" -nt "$tool" ]; then
  mkdir -p "$CACHE/host"
  # shellcheck disable=SC2046
  g++ -std=c++17 -O1 -fPIC -o "$tool" "$HERE/svgtopng.cpp" $(pkg-config --cflags --libs Qt6Svg Qt6Gui)
fi
rm -rf "$BUILD/pictures.new"
QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-/tmp} "$tool" "$ROOT/res" "$BUILD/pictures.new"
# Only a changed picture is replaced: the rest keep their time, and nothing is rebuilt for them.
mkdir -p "$BUILD/pictures"
for f in "$BUILD"/pictures.new/*; do
  cmp -s "$f" "$BUILD/pictures/${f##*/}" || cp "$f" "$BUILD/pictures/"
done
rm -rf "$BUILD/pictures.new"

echo "== the program"
# pkg-config answers from the Windows libraries alone.
export PKG_CONFIG_LIBDIR=$PREFIX/lib/pkgconfig PKG_CONFIG_PATH=
"${NICE[@]}" cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$HERE/toolchain.cmake" \
  -DQF_WIN_PREFIX="$PREFIX" -DCMAKE_PREFIX_PATH="$PREFIX" -DCMAKE_BUILD_TYPE=Release \
  -DQUILLFEN_PNG_PICTURES="$BUILD/pictures" -DQUILLFEN_WINDOWS_ICON="$BUILD/pictures/quillfen.ico" \
  -DPKG_CONFIG_EXECUTABLE=/usr/bin/pkg-config -DCMAKE_CROSSCOMPILING_EMULATOR="$HERE/wine-run.sh" >/dev/null
"${NICE[@]}" cmake --build "$BUILD" -j"$JOBS"

echo "== $NAME"
rm -rf "$STAGE"
mkdir -p "$STAGE"/{platforms,sqldrivers,styles,imageformats,translations,fonts}
cp "$BUILD/quillfen.exe" "$BUILD/quillfen-demo.exe" "$STAGE/"
for m in Core Gui Widgets Sql PrintSupport Network; do cp "$PREFIX/bin/Qt6$m.dll" "$STAGE/"; done
cp "$PREFIX/plugins/platforms/qwindows.dll" "$STAGE/platforms/"
cp "$PREFIX/plugins/sqldrivers/qsqlite.dll" "$PREFIX/plugins/sqldrivers/qsqlpsql.dll" "$STAGE/sqldrivers/"
cp "$PREFIX/plugins/styles/qwindowsvistastyle.dll" "$STAGE/styles/"
for f in qjpeg qico qgif; do
  [ -e "$PREFIX/plugins/imageformats/$f.dll" ] && cp "$PREFIX/plugins/imageformats/$f.dll" "$STAGE/imageformats/"
done
cp "$PREFIX/bin/sqlite3.dll" "$PREFIX/bin/libpq.dll" "$STAGE/"
cp "$PREFIX"/bin/icu{dt,in,uc}[0-9]*.dll "$STAGE/"
cp /usr/lib/gcc/$HOST/12-posix/libstdc++-6.dll /usr/lib/gcc/$HOST/12-posix/libgcc_s_seh-1.dll \
  /usr/$HOST/lib/libwinpthread-1.dll /usr/$HOST/lib/zlib1.dll "$STAGE/"
cp /usr/share/qt6/translations/qtbase_zh_CN.qm "$STAGE/translations/"
# The test programs find Qt's catalogue beside the Qt they run with.
mkdir -p "$PREFIX/translations"
cp /usr/share/qt6/translations/qtbase_zh_CN.qm "$PREFIX/translations/"
# Qt looks for its plugins and catalogues relative to the program, not to the
# prefix it was built for.
printf '[Paths]\r\nPrefix=.\r\nPlugins=.\r\nTranslations=translations\r\n' >"$STAGE/qt.conf"
cp -r "$BUILD/help" "$STAGE/help"
# For a Windows without Chinese fonts (another language's, or Wine).
cp /usr/share/fonts/truetype/wqy/wqy-microhei.ttc "$STAGE/fonts/"
cp /usr/share/doc/fonts-wqy-microhei/copyright "$STAGE/fonts/wqy-microhei-copyright.txt"
sed 's/$/\r/' "$ROOT/LICENSE" >"$STAGE/LICENSE.txt"
cat >"$STAGE/说明.txt" <<EOF
Quillfen $VERSION（Windows 64 位）

双击 quillfen.exe 启动程序。
解压后的文件夹版：数据文件 db.mdb 保存在程序所在的文件夹中，整个文件夹可以复制到 U 盘。
安装版（Quillfen-$VERSION-win64-setup.exe）：数据保存在 %APPDATA%\\Quillfen\\db.mdb。
工具栏的「帮助」按钮打开使用说明。

Quillfen 是自由软件，按 GPL-3.0-or-later 发布（见 LICENSE.txt）。
附带的 Qt、SQLite、ICU、libpq、libxlsxwriter、libzip、zlib 按各自的许可证发布；
fonts 文件夹中的文泉驿微米黑字体按 Apache-2.0 或 GPL-3+（含字体例外）发布。
EOF
sed -i 's/$/\r/' "$STAGE/说明.txt"
find "$STAGE" -name '*.dll' -o -name '*.exe' | xargs $HOST-strip --strip-unneeded

# Every DLL a program or plugin names must be in the folder or be Windows's own;
# one found among the built libraries (Qt Charts, say, once the program uses it)
# is copied in.
system_dll() {
  case "${1,,}" in
    kernel32.dll | user32.dll | gdi32.dll | advapi32.dll | shell32.dll | ole32.dll | oleaut32.dll | comdlg32.dll | \
      winspool.drv | ws2_32.dll | secur32.dll | msvcrt.dll | imm32.dll | winmm.dll | version.dll | netapi32.dll | \
      userenv.dll | uxtheme.dll | dwmapi.dll | shlwapi.dll | crypt32.dll | iphlpapi.dll | dnsapi.dll | mpr.dll | \
      authz.dll | comctl32.dll | setupapi.dll | wtsapi32.dll | bcrypt.dll | d3d9.dll | dxgi.dll | d3d11.dll | \
      d3d12.dll | dwrite.dll | d2d1.dll | ntdll.dll | api-ms-win-*.dll | shcore.dll | rpcrt4.dll | normaliz.dll | \
      wldap32.dll | mswsock.dll | ncrypt.dll | winhttp.dll | oleacc.dll) return 0 ;;
  esac
  return 1
}
for round in 1 2 3 4; do
  added=0
  while IFS= read -r f; do
    for dll in $($HOST-objdump -p "$f" | sed -n 's/^\s*DLL Name: //p'); do
      # Windows matches DLL names in any case.
      ls "$STAGE" | grep -qixF "$dll" && continue
      system_dll "$dll" && continue
      built=$(ls "$PREFIX/bin" | grep -ixF "$dll" | head -1 || true)
      if [ -n "$built" ]; then
        cp "$PREFIX/bin/$built" "$STAGE/" && $HOST-strip --strip-unneeded "$STAGE/$built" && added=1
      else
        echo "$f needs $dll, which is neither in the folder nor built" >&2
        exit 1
      fi
    done
  done < <(find "$STAGE" -name '*.dll' -o -name '*.exe')
  [ $added = 0 ] && break
done

rm -f "$BUILD/$NAME.zip"
(cd "$BUILD" && zip -qr9 "$NAME.zip" "$NAME")
"${NICE[@]}" makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$VERSION" -DSTAGE="$STAGE" \
  -DOUTFILE="$BUILD/$NAME-setup.exe" -DICON="$BUILD/pictures/quillfen.ico" "$HERE/quillfen.nsi"

echo "== done in $(($(date +%s) - start)) s:"
ls -l "$BUILD/$NAME.zip" "$BUILD/$NAME-setup.exe"
du -sh "$STAGE"

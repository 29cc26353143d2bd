#!/usr/bin/env bash
# Builds the libraries the Windows build links, for x86_64-w64-mingw32, from Debian's own source
# packages: nothing is fetched from anywhere but the archive this machine already uses. Each library
# lands in its own prefix named by its Debian version under
# ${XDG_CACHE_HOME:-~/.cache}/vantelle/windows-deps, so a new Debian version builds beside the old
# one and a finished prefix is never built twice. Safe to run again; uses sudo when not run as root.
set -euo pipefail
shopt -s inherit_errexit

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
deps=${XDG_CACHE_HOME:-$HOME/.cache}/vantelle/windows-deps
jobs=${VANTELLE_JOBS:-2}
target=x86_64-w64-mingw32
toolchain=$repo/cmake/windows-toolchain.cmake

# --with-window also builds Qt for the window (about half an hour on two cores); without it, the
# libraries of the core, the command line and the tests.
with_window=0
for argument in "$@"; do
    case $argument in
    --with-window) with_window=1 ;;
    *)
        echo "usage: $0 [--with-window]" >&2
        exit 2
        ;;
    esac
done

sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then
    sudo_cmd=(sudo)
fi

packages=(
    # The POSIX-threads flavour of the cross compiler, so std::thread and std::mutex work.
    gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
    libz-mingw-w64-dev
    # The tests run under Wine; FFmpeg's hand-written x86 code is assembled with nasm.
    wine64 nasm
    build-essential cmake ninja-build pkg-config make dpkg-dev
    # Headers taken from the host's packages: GoogleTest's sources, CLI11, nlohmann-json.
    libgtest-dev googletest libcli11-dev nlohmann-json3-dev
    # moc, rcc and uic for the window's Qt: the host's, of the same Qt version.
    qt6-base-dev qt6-base-dev-tools
)
missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends \
        "${missing[@]}" >/dev/null
fi

# apt-get source needs a deb-src entry for the same archive and suites as the deb one.
if ! grep -Eqrs '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    echo "Adding a deb-src entry for the archive this machine installs from"
    if [[ -f /etc/apt/sources.list.d/debian.sources ]]; then
        sed 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
            "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/vantelle-deb-src.sources >/dev/null
    else
        sed -n 's/^deb /deb-src /p' /etc/apt/sources.list |
            "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/vantelle-deb-src.list >/dev/null
    fi
    "${sudo_cmd[@]}" apt-get update -qq
fi

# The Debian version apt-get source would fetch, without its epoch.
source_version() {
    apt-get source --print-uris "$1" 2>/dev/null |
        sed -n "s/^'[^']*' $1_\\(.*\\)\\.dsc .*/\\1/p" | head -n 1
}

# Unpacks (with Debian's patches applied) under $deps/src and prints the source folder.
fetch_source() {
    local name=$1 version=$2
    local into=$deps/src/$name-$version
    if [[ ! -f $into/.fetched ]]; then
        rm -rf "$into"
        mkdir -p "$into"
        # The newest source, the one whose version source_version read.
        (cd "$into" && apt-get source -qq "$name" >/dev/null 2>&1) ||
            { echo "apt-get source $name failed" >&2 && exit 1; }
        touch "$into/.fetched"
    fi
    find "$into" -mindepth 1 -maxdepth 1 -type d | head -n 1
}

# Debian's mingw zlib comes as a DLL and a static library; the static one is linked so that no
# zlib1.dll has to travel with the program.
zlib_static=/usr/$target/lib/libz.a

# Runs build_<name> into a fresh prefix unless a finished one is there, timing it.
built_prefixes=()
build() {
    local name=$1 version=$2
    local prefix=$deps/$name-$version
    built_prefixes+=("$prefix")
    if [[ -f $prefix/.complete ]]; then
        echo "$name $version: already built in $prefix"
        return
    fi
    echo "$name $version: building into $prefix"
    rm -rf "$prefix" "$deps/build/$name"
    mkdir -p "$prefix" "$deps/build/$name"
    local started=$SECONDS
    "build_$name" "$version" "$prefix" "$deps/build/$name"
    touch "$prefix/.complete"
    rm -rf "$deps/build/$name"
    local took=$((SECONDS - started))
    printf '%s %s: built in %d min %02d s\n' "$name" "$version" $((took / 60)) $((took % 60))
}

# The end of a failed step's log, which is otherwise kept quiet.
failed() {
    for log in "$@"; do
        [[ -f $log ]] && tail -n 40 "$log" >&2
    done
    echo "Failed; the whole log is $1" >&2
    exit 1
}

cmake_build() {
    local source=$1 build=$2 prefix=$3
    shift 3
    cmake -S "$source" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" "$@" >"$build/configure.log" 2>&1 ||
        failed "$build/configure.log"
    cmake --build "$build" -j "$jobs" >"$build/build.log" 2>&1 || failed "$build/build.log"
    cmake --install "$build" >/dev/null
}

# giflib's Makefile builds the host's shared library and tools; the Windows build needs only the
# static library, so its sources are compiled directly.
build_giflib() {
    local version=$1 prefix=$2 build=$3
    local source
    source=$(fetch_source giflib "$version")
    local objects=()
    for file in dgif_lib egif_lib gifalloc gif_err gif_font gif_hash openbsd-reallocarray quantize; do
        $target-gcc-posix -O2 -Wall -c "$source/$file.c" -o "$build/$file.o"
        objects+=("$build/$file.o")
    done
    mkdir -p "$prefix/include" "$prefix/lib"
    $target-ar rcs "$prefix/lib/libgif.a" "${objects[@]}"
    cp "$source/gif_lib.h" "$prefix/include/"
}

# libspng 0.7.3's CMake file cannot build the static library alone; it is one C file.
build_libspng() {
    local version=$1 prefix=$2 build=$3
    local source
    source=$(fetch_source libspng "$version")
    mkdir -p "$prefix/include" "$prefix/lib/pkgconfig"
    $target-gcc-posix -O2 -Wall -DSPNG_STATIC -c "$source/spng/spng.c" -o "$build/spng.o"
    $target-ar rcs "$prefix/lib/libspng.a" "$build/spng.o"
    cp "$source/spng/spng.h" "$prefix/include/"
    # Beside libspng, so that its -lz finds the static zlib before the DLL's import library.
    ln -s "$zlib_static" "$prefix/lib/libz.a"
    # SPNG_STATIC keeps the header from declaring the functions as imported from a DLL.
    cat >"$prefix/lib/pkgconfig/spng.pc" <<PC
prefix=$prefix
Name: spng
Description: PNG decoding and encoding library (static, for Windows)
Version: ${version%%-*}
Cflags: -I\${prefix}/include -DSPNG_STATIC
Libs: -L\${prefix}/lib -lspng -lz
PC
}

# libvpx's VP8 and VP9 decoders, static, for the WebM stickers whose alpha travels beside each
# picture: FFmpeg's own decoders leave that alpha out. No encoders, tools or tests.
build_libvpx() {
    local version=$1 prefix=$2 build=$3
    local source
    source=$(fetch_source libvpx "$version")
    (cd "$build" && CROSS=$target- CC=$target-gcc-posix CXX=$target-g++-posix \
        "$source/configure" --target=x86_64-win64-gcc --prefix="$prefix" --as=nasm \
        --enable-static --disable-shared --disable-examples --disable-tools --disable-docs \
        --disable-unit-tests --disable-install-bins --disable-install-srcs \
        --enable-vp8-decoder --enable-vp9-decoder --disable-vp8-encoder --disable-vp9-encoder \
        >"$build/configure.log" 2>&1) || failed "$build/configure.log"
    make -C "$build" -j "$jobs" >"$build/build.log" 2>&1 || failed "$build/build.log"
    make -C "$build" install >/dev/null
}

# libwebp's decoder and demuxer for animated WebP, and its encoder and muxer, with which the tests
# write their WebP files; static, built with its own CMake file, without its command-line tools.
build_libwebp() {
    local version=$1 prefix=$2 build=$3
    local source
    source=$(fetch_source libwebp "$version")
    cmake_build "$source" "$build" "$prefix" -DBUILD_SHARED_LIBS=OFF \
        -DWEBP_BUILD_ANIM_UTILS=OFF -DWEBP_BUILD_CWEBP=OFF -DWEBP_BUILD_DWEBP=OFF \
        -DWEBP_BUILD_GIF2WEBP=OFF -DWEBP_BUILD_IMG2WEBP=OFF -DWEBP_BUILD_VWEBP=OFF \
        -DWEBP_BUILD_WEBPINFO=OFF -DWEBP_BUILD_WEBPMUX=OFF -DWEBP_BUILD_EXTRAS=OFF
}

# Only what the program decodes: the common camera, phone and web formats in the containers they
# come in, read from files, and MPEG-1/2 as older camcorders, DVDs and broadcast recordings
# hold it (in MPEG-PS, MPEG-TS or as a bare stream). Shared DLLs, since the program loads them by
# name with the first video. APNG files need their own demuxer; a still PNG is recognised (the
# png_pipe demuxer) so that the program can say it is a still picture. FFmpeg 5.1's own AV1
# decoder decodes through a hardware accelerator only, so AV1 is left out. Video with
# transparency: libvpx's decoders (linked in statically) for WebM with alpha, ProRes 4444,
# QuickTime Animation, PNG in MOV and FFV1. Image sequences: JPEG, BMP, TIFF and TGA pictures
# through the image2 demuxer (and the pipe ones that tell a picture by its bytes).
build_ffmpeg() {
    local version=$1 prefix=$2 build=$3
    local source
    source=$(fetch_source ffmpeg "$version")
    # A folder holding only the static zlib, searched first, so that -lz finds it.
    mkdir -p "$build/zlib"
    ln -sf "$zlib_static" "$build/zlib/libz.a"
    (cd "$build" && PKG_CONFIG_PATH="$libvpx_prefix/lib/pkgconfig" "$source/configure" --prefix="$prefix" \
        --enable-cross-compile --target-os=mingw32 --arch=x86_64 --cross-prefix=$target- \
        --cc=$target-gcc-posix --cxx=$target-g++-posix \
        --pkg-config=pkg-config --pkg-config-flags=--static \
        --enable-shared --disable-static \
        --disable-programs --disable-doc --disable-network --disable-autodetect \
        --disable-avdevice --disable-avfilter --disable-swresample --disable-postproc \
        --disable-everything \
        --enable-w32threads --enable-zlib --enable-libvpx \
        --enable-decoder=h264,hevc,vp8,vp9,mpeg4,mjpeg,prores,png,apng,mpeg1video,mpeg2video \
        --enable-decoder=libvpx_vp8,libvpx_vp9,qtrle,ffv1,bmp,tiff,targa \
        --enable-parser=h264,hevc,vp8,vp9,mpeg4video,mjpeg,png,mpegvideo \
        --enable-demuxer=mov,matroska,avi,mpegts,mpegps,mpegvideo,apng,image_png_pipe \
        --enable-demuxer=image2,image_jpeg_pipe,image_bmp_pipe,image_tiff_pipe \
        --enable-protocol=file \
        --enable-swscale \
        --extra-ldflags="-static-libgcc -L$build/zlib" >"$build/configure.log" 2>&1) ||
        failed "$build/configure.log" "$build/ffbuild/config.log"
    make -C "$build" -j "$jobs" >"$build/build.log" 2>&1 || failed "$build/build.log"
    make -C "$build" install >/dev/null
}

# qtbase for the window: Core, Gui, Widgets, Test and the Windows platform plugin, with their
# third-party parts (zlib, libpng, FreeType, HarfBuzz, PCRE2) built in, so nothing but Windows' own
# DLLs is needed beside Qt's. moc, rcc and uic are the host's, from Debian's Qt of the same version.
# Debian's repacked source lacks the wintab header, hence no tablet events.
build_qtbase() {
    local version=$1 prefix=$2 build=$3
    local source
    source=$(fetch_source qt6-base "$version")
    # Qt 6.4's Windows platform plugin asks its dynamic OpenGL loader whether GL is software
    # even when OpenGL is configured out, and does not compile; without OpenGL the answer is no.
    sed -i '/isSoftwareGl()/,/^}/ s/^#if QT_CONFIG(dynamicgl)$/#if QT_CONFIG(dynamicgl) \&\& QT_CONFIG(opengl)/' \
        "$source/src/plugins/platforms/windows/qwindowswindow.cpp"
    cmake_build "$source" "$build" "$prefix" \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
        -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_opengl=OFF -DFEATURE_vulkan=OFF \
        -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF \
        -DFEATURE_tabletevent=OFF \
        -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
        -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_pcre2=OFF
}

build_googletest() {
    local version=$1 prefix=$2 build=$3
    cmake_build /usr/src/googletest "$build" "$prefix" -DBUILD_GMOCK=ON -Dgtest_disable_pthreads=OFF
}

# CLI11 and nlohmann-json are header-only: their Debian headers, beside (never under) /usr/include,
# since that folder also holds the host's C library headers that must not reach the cross compiler.
build_debian_headers() {
    local version=$1 prefix=$2 build=$3
    mkdir -p "$prefix/include" "$prefix/share/cmake"
    ln -s /usr/include/CLI "$prefix/include/CLI"
    ln -s /usr/include/nlohmann "$prefix/include/nlohmann"
    # The package's CMake files find the headers relative to themselves, so they are copied.
    cp -r /usr/share/cmake/nlohmann_json "$prefix/share/cmake/"
}

package_version() { dpkg-query -W -f='${Version}' "$1" | sed 's/^[0-9]*://'; }

build giflib "$(source_version giflib)"
build libspng "$(source_version libspng)"
libvpx_version=$(source_version libvpx)
build libvpx "$libvpx_version"
libvpx_prefix=$deps/libvpx-$libvpx_version
build libwebp "$(source_version libwebp)"
# FFmpeg's prefix is named by its configuration too, which changes more often than its version.
build ffmpeg "$(source_version ffmpeg)-vpx$libvpx_version-$(declare -f build_ffmpeg | sha256sum | cut -c 1-8)"
build googletest "$(package_version libgtest-dev)"
build debian_headers "cli11-$(package_version libcli11-dev)-json-$(package_version nlohmann-json3-dev)"

qtbase_version=$(source_version qt6-base)
if ((with_window)); then
    build qtbase "$qtbase_version"
elif [[ -f $deps/qtbase-$qtbase_version/.complete ]]; then
    # Built by an earlier run with --with-window: the window keeps building.
    built_prefixes+=("$deps/qtbase-$qtbase_version")
fi

# The toolchain file reads the prefixes of this run, so the build uses exactly these versions.
{
    echo "# Written by scripts/windows/build-deps.sh: the prefixes of the libraries it built."
    printf 'set(VANTELLE_WINDOWS_DEPS "%s")\n' "$(
        IFS=';'
        echo "${built_prefixes[*]}"
    )"
} >"$deps/prefixes.cmake"
echo "Windows libraries ready: $deps/prefixes.cmake"

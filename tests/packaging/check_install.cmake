# Installs the build into PREFIX and checks that exactly the programs, the window's run-time
# files, the desktop entry, its icons, the man pages and the shell completion are there: nothing
# missing, no test program or screenshot tool, the resources where the installed window looks
# for them, a desktop entry whose program and icon are the installed ones, and completion that
# bash and zsh load for vantelle-cli.

function(fail)
    string(JOIN "" text ${ARGN})
    message(FATAL_ERROR "${text}")
endfunction()

file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
    fail("cmake --install failed: ${result}")
endif()

set(gz_suffix "")
if(COMPRESSED)
    set(gz_suffix ".gz")
endif()
set(expected
    "${BINDIR}/vantelle-cli"
    "${MANDIR}/man1/vantelle-cli.1${gz_suffix}"
    "${DATADIR}/doc/vantelle/copyright"
    "${DATADIR}/doc/vantelle/changelog${gz_suffix}"
    "${BASH_COMPLETION_DIR}/vantelle-cli"
    "${ZSH_COMPLETION_DIR}/_vantelle-cli")
if(WITH_GUI)
    list(APPEND expected
         "${BINDIR}/vantelle"
         "${MANDIR}/man1/vantelle.1${gz_suffix}"
         "${DATADIR}/applications/vantelle.desktop"
         "${RESOURCES_DIR}/app_icon.png"
         "${RESOURCES_DIR}/app_icon.ico"
         "${RESOURCES_DIR}/harrowlark_logo.png")
    foreach(size 16 24 32 48 64 128 256)
        list(APPEND expected "${DATADIR}/icons/hicolor/${size}x${size}/apps/vantelle.png")
    endforeach()
endif()
file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE "${PREFIX}" "${PREFIX}/*")
list(SORT installed)
list(SORT expected)
if(NOT installed STREQUAL expected)
    list(JOIN installed "\n  " got)
    list(JOIN expected "\n  " want)
    fail("installed files differ.\nInstalled:\n  ${got}\nExpected:\n  ${want}")
endif()

execute_process(COMMAND "${PREFIX}/${BINDIR}/vantelle-cli" --version
                RESULT_VARIABLE result OUTPUT_VARIABLE version OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT result EQUAL 0 OR NOT version STREQUAL "vantelle-cli ${VERSION}")
    fail("installed vantelle-cli --version gave \"${version}\" (exit ${result}), "
         "not vantelle-cli ${VERSION}")
endif()

# bash-completion loads completions/<command> when <command> is first completed, and expects it
# to register itself; zsh's compinit reads the #compdef line of each file on its path.
find_program(BASH bash)
if(BASH)
    execute_process(COMMAND "${BASH}" -c "source \"$0\" && complete -p vantelle-cli"
                            "${PREFIX}/${BASH_COMPLETION_DIR}/vantelle-cli"
                    RESULT_VARIABLE result OUTPUT_VARIABLE registered ERROR_VARIABLE registered)
    if(NOT result EQUAL 0 OR NOT registered MATCHES "-F _vantelle_cli vantelle-cli")
        fail("the installed bash completion does not register vantelle-cli: ${registered}")
    endif()
endif()
find_program(ZSH zsh)
if(ZSH)
    string(CONCAT probe "fpath=($0 $fpath) && autoload -Uz compinit && compinit -u -D && "
                        "print -r -- $_comps[vantelle-cli]")
    execute_process(COMMAND "${ZSH}" -f -c "${probe}" "${PREFIX}/${ZSH_COMPLETION_DIR}"
                    RESULT_VARIABLE result OUTPUT_VARIABLE registered ERROR_VARIABLE registered
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT result EQUAL 0 OR NOT registered STREQUAL "_vantelle-cli")
        fail("zsh's compinit does not take the installed completion for vantelle-cli: "
             "${registered}")
    endif()
else()
    message(STATUS "zsh not found; its completion is checked for presence only")
endif()

if(NOT WITH_GUI)
    return()
endif()

# The window looks for its resources at this path from its own folder (resource_path.cpp).
foreach(name app_icon.png app_icon.ico harrowlark_logo.png)
    if(NOT EXISTS "${PREFIX}/${BINDIR}/${RESOURCES_FROM_PROGRAM}/${name}")
        fail("the installed window looks for ${name} in ${BINDIR}/${RESOURCES_FROM_PROGRAM}, "
             "where the install did not put it")
    endif()
endforeach()

set(desktop "${PREFIX}/${DATADIR}/applications/vantelle.desktop")
file(STRINGS "${desktop}" entries)
set(exec "")
set(icon "")
foreach(entry IN LISTS entries)
    if(entry MATCHES "^Exec=([^ ]+)")
        set(exec "${CMAKE_MATCH_1}")
    elseif(entry MATCHES "^Icon=(.+)$")
        set(icon "${CMAKE_MATCH_1}")
    elseif(entry MATCHES "^MimeType=" OR entry MATCHES "%[fFuU]")
        # The window takes no file argument, so it must not offer to open files.
        fail("the desktop entry offers to open files: ${entry}")
    endif()
endforeach()
if(NOT EXISTS "${PREFIX}/${BINDIR}/${exec}")
    fail("the desktop entry starts \"${exec}\", which is not an installed program")
endif()
if(NOT EXISTS "${PREFIX}/${DATADIR}/icons/hicolor/48x48/apps/${icon}.png")
    fail("the desktop entry's icon \"${icon}\" is not in the hicolor theme")
endif()
if(DESKTOP_FILE_VALIDATE)
    execute_process(COMMAND "${DESKTOP_FILE_VALIDATE}" "${desktop}"
                    RESULT_VARIABLE result OUTPUT_VARIABLE report ERROR_VARIABLE report)
    if(NOT result EQUAL 0 OR report)
        fail("desktop-file-validate: ${report}")
    endif()
else()
    message(STATUS "desktop-file-validate not found; the desktop entry is checked by hand only")
endif()

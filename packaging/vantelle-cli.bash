# bash completion for vantelle-cli: its commands, each command's flags, the values of the choice
# flags and file names for the inputs and the export folder.
# tests/cli/completion_test.cpp checks these lists against the program's own help.

# Offers those of the words that begin with the word being typed, letter case ignored and '_'
# read as '-', as the program reads a choice value.
_vantelle_cli_offer()
{
    local typed=${1,,} word
    typed=${typed//_/-}
    shift
    COMPREPLY=()
    for word in "$@"; do
        local key=${word,,}
        [[ ${key//_/-} == "$typed"* ]] && COMPREPLY+=("$word")
    done
}

_vantelle_cli()
{
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
    # bash splits "--face=all" at the '=' into "--face", "=" and "all".
    if [[ $cur == = ]]; then
        cur=""
    elif [[ $prev == = ]] && ((COMP_CWORD > 1)); then
        prev=${COMP_WORDS[COMP_CWORD - 2]}
    fi
    local commands="estimate convert batch extract play-as-sl help"
    local command="" i
    for ((i = 1; i < COMP_CWORD; i++)); do
        case ${COMP_WORDS[i]} in
            estimate | convert | batch | extract | play-as-sl | help)
                command=${COMP_WORDS[i]}
                break
                ;;
        esac
    done

    # A choice is offered with '-' for its spaces, which the program reads as the space.
    case $prev in
        --atlas-size) _vantelle_cli_offer "$cur" 512 1024 2048; return ;;
        --upload-side) _vantelle_cli_offer "$cur" 1024 2048; return ;;
        --columns) _vantelle_cli_offer "$cur" Auto 1 2 3 4 5 6 8 10 12 16 20 24 32; return ;;
        --face) _vantelle_cli_offer "$cur" ALL_SIDES 0 1 2 3 4 5; return ;;
        --script-type) _vantelle_cli_offer "$cur" llSetTextureAnim Manual-UV; return ;;
        --cull)
            _vantelle_cli_offer "$cur" None Keep-every-X-frame Adaptive-duplicate-removal
            return
            ;;
        --start | --end | --fps | --crop | --every | --threshold | --max-frames | --padding | \
            --script | --mip | --seconds)
            COMPREPLY=()
            return
            ;;
        -o | --output)
            compopt -o filenames 2>/dev/null
            mapfile -t COMPREPLY < <(compgen -d -- "$cur")
            return
            ;;
    esac

    local settings="--atlas-size --columns --face --script-type --cull --every --threshold
        --basic --no-basic --ping-pong --one-shot --split --pot --keep-motion --max-frames
        --sharp --bleed --padding --opaque"
    local per_source="--start --end --fps --crop"
    local flags
    case $command in
        "") flags="-h --help -V --version" ;;
        estimate) flags="-h --help $per_source $settings --json" ;;
        convert) flags="-h --help -o --output $per_source $settings --quiet --clean --json" ;;
        batch) flags="-h --help -o --output $settings --quiet" ;;
        extract) flags="-h --help -o --output" ;;
        play-as-sl) flags="-h --help -o --output --script --mip --seconds --upload-side --json" ;;
        help) flags="-h --help" ;;
    esac

    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$flags" -- "$cur")
    elif [[ $command == help ]] && ((COMP_CWORD > i + 1)); then
        COMPREPLY=() # help explains one command
    elif [[ -z $command || $command == help ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$commands" -- "$cur")
    else
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
    fi
}

complete -F _vantelle_cli vantelle-cli

# bash completion for zelkara-cli: its subcommands, each one's options, the
# map formats, and file names of the kinds each option or input takes.

_zelkara_cli()
{
    local cur prev words cword
    _init_completion || return

    local maps='@(dat|txt|tmx|tmj|json|csv)'
    if ((cword == 1)); then
        mapfile -t COMPREPLY < <(compgen -W 'convert render check diff merge export import replace tiles help --help --version' -- "$cur")
        return
    fi

    case $prev in
        --into)
            _filedir
            return
            ;;
        --from)
            # import's is the game's source file; the others' a format.
            if [[ ${words[1]} == import ]]; then
                _filedir
            else
                mapfile -t COMPREPLY < <(compgen -W 'dat codes tmx tmj csv' -- "$cur")
            fi
            return
            ;;
        --to)
            mapfile -t COMPREPLY < <(compgen -W 'dat codes tmx tmj csv' -- "$cur")
            return
            ;;
        --sheet)
            _filedir '@(bmp|png|gif|jpg|jpeg)'
            return
            ;;
        --base)
            _filedir "$maps"
            return
            ;;
        -o | --output)
            _filedir
            return
            ;;
        --render)
            _filedir png
            return
            ;;
        --floor | --name | --block | --line | --number | --tile | --area)
            return
            ;;
        --lang)
            mapfile -t COMPREPLY < <(compgen -W 'en ja' -- "$cur")
            return
            ;;
        --format)
            mapfile -t COMPREPLY < <(compgen -W 'text github' -- "$cur")
            return
            ;;
    esac

    local options
    case ${words[1]} in
        convert) options='--to --from --output --force --base --sheet --help' ;;
        render) options='--from --output --force --sheet --whole --help' ;;
        check) options='--floor --from --json --format --lang --help' ;;
        diff) options='--json --render --whole --help' ;;
        merge) options='--output --name --json --render --whole --help' ;;
        export) options='--into --block --line --number --strict --check --format --help' ;;
        import) options='--from --block --line --base --output --help' ;;
        replace) options='--tile --area --dry-run --in-place --output --help' ;;
        tiles) options='--json --help' ;;
        help)
            ((cword == 2)) && mapfile -t COMPREPLY < <(compgen -W 'convert render check diff merge export import replace tiles' -- "$cur")
            return
            ;;
        *) return ;;
    esac
    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
        return
    fi
    _filedir "$maps"
} &&
    complete -F _zelkara_cli zelkara-cli

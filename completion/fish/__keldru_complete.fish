# fish completion for keldru(8), keldru-report(8) and qevsim(1): the words
# come from keldru-words, which the bash and zsh completions ask too.
set -g __keldru_words (status dirname)/../../keldru/keldru-words
test -f $__keldru_words; or set -g __keldru_words (status dirname)/../keldru-words

function __keldru_complete
    set -l tokens (commandline -opc) (commandline -ct)
    set -l program (string replace -r '.*/' '' -- $tokens[1])
    for word in (sh $__keldru_words $program $tokens[2..-1] 2>/dev/null)
        switch $word
            case '<files>'
                __fish_complete_path (commandline -ct)
            case '<commands>'
                __fish_complete_command
            case '*'
                echo $word
        end
    end
end

# fish completion for keldru: the words of __keldru_complete.
complete -c keldru -f -a '(__keldru_complete)'

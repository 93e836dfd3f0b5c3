# fish completion for keldru-report: the words of __keldru_complete.
complete -c keldru-report -f -a '(__keldru_complete)'

# fish completion for qevsim: the words of __keldru_complete.
complete -c qevsim -f -a '(__keldru_complete)'

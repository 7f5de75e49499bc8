" Tovarin stage files: *.TVD in any case.
" The game reads a file that is UTF-8 throughout as UTF-8 and any other as Shift-JIS (code
" page 932); Vim is told the same for these files only, and the global list is put back.
augroup tovarin_ftdetect
  autocmd!
  autocmd BufNewFile,BufRead *.[Tt][Vv][Dd] setfiletype tovarin
  autocmd BufReadPre *.[Tt][Vv][Dd] let g:tovarin_saved_fencs = &fileencodings
        \ | set fileencodings=ucs-bom,utf-8,cp932
  autocmd BufReadPost *.[Tt][Vv][Dd] if exists('g:tovarin_saved_fencs')
        \ | let &fileencodings = g:tovarin_saved_fencs | unlet g:tovarin_saved_fencs | endif
augroup END

" Vim syntax file
" Language: Tovarin stage (*.TVD)
"
" A stage is a run of fields separated by commas and line ends; what a field means follows
" only from how many fields came before it, and the object count and each step list decide
" that while the file is read. These rules go by the usual layout (one head field per line,
" an object's first four fields on a line, one step per line, a closing 4 alone on its line,
" one rating field per line):
" - the first field of a line that is not a number is text: the title or a message;
" - every later field on a line, after a comma, belongs to an object or a step and must be a
"   number (quoted text is let through: a quoted number reads as that number);
" - a line holding nothing but 4, below the six head lines, closes a step list. A 4 at the
"   end of a step line, or a 4 read as a field of another meaning (a threshold of 4), is not
"   told apart; nor is a quoted "4" or 4.0, which close a list too;
" - a line of full-width digits is refused by the game, so it shows as an error.
" What these rules cannot know: whether a value fits its field's range or must be whole,
" whether a whole line is missing or one too many (everything after it shifts), and where
" the rating table ends (notes written after the last message are never read). The stage
" tool's check, and its language server, know all of that.
" The head is the first six lines; a quoted title spread over two lines shifts it by one.

if exists('b:current_syntax')
  finish
endif
scriptencoding utf-8
let s:cpo_save = &cpo
set cpo&vim

" Where several items match at one place the one defined last wins: the general cases come
" first, the narrower ones after them.
syn match tovarinText /^\s*\zs[^ \t,"][^,]*/
syn match tovarinError /,\@1<=\s*\zs[^ \t,"][^,]*/
" A number as the reader takes it (sign, digits, point, exponent), filling its field.
syn match tovarinNumber /\%(^\|,\)\@1<=\s*\zs[-+]\=\%(\d\+\.\=\d*\|\.\d\+\)\%([eE][-+]\=\d\+\)\=\ze\s*\%(,\|$\)/
syn match tovarinNumber /^\s*\zs[-+]\=\%(\d\+\.\=\d*\|\.\d\+\)\%([eE][-+]\=\d\+\)\=\ze\s*\%(,\|$\)/
" Quoted text runs to the next quote, across commas and line ends; only a separator may
" follow the closing quote.
syn region tovarinQuoted start=/"/ end=/"/ nextgroup=tovarinAfterQuote
syn match tovarinAfterQuote /\s*[^ \t,][^,]*/ contained
syn match tovarinStepListEnd /\%>6l^\s*\zs4\ze\s*$/
syn match tovarinError /^\s*\zs[－−ー]\=[０-９]\+\%([．.][０-９]\+\)\=\ze\s*$/

" Quoted text may run over lines; a stage is short, so looking a little way back finds its start.
syn sync minlines=50

hi def link tovarinText String
hi def link tovarinQuoted Constant
hi def link tovarinNumber Number
hi def link tovarinStepListEnd Keyword
hi def link tovarinError Error
hi def link tovarinAfterQuote tovarinError

let b:current_syntax = 'tovarin'
let &cpo = s:cpo_save
unlet s:cpo_save

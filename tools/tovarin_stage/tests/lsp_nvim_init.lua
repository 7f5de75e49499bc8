-- Neovim (headless, --clean) as a real client of tovarin-stage lsp: opens a slip, waits for the
-- diagnostic at the slip, applies the server's quick fix, compares the buffer with the meant
-- stage and asks for a hover on a step value. Exits 0 when all holds, 1 with the reason on
-- standard error otherwise. Set by the runner: TOVARIN_STAGE_TOOL, LSP_SLIP, LSP_MEANT, LSP_AT.
local deadline = 60000

local function run()
  local tool = assert(os.getenv('TOVARIN_STAGE_TOOL'))
  local slip = assert(os.getenv('LSP_SLIP'))
  local meant = vim.fn.readfile(assert(os.getenv('LSP_MEANT')))
  local line, col = string.match(assert(os.getenv('LSP_AT')), '(%d+):(%d+)')
  line, col = tonumber(line), tonumber(col)

  vim.cmd('edit ' .. vim.fn.fnameescape(slip))
  local buf = vim.api.nvim_get_current_buf()
  local id = vim.lsp.start_client({ name = 'tovarin-stage', cmd = { tool, 'lsp' },
                                    root_dir = vim.fn.fnamemodify(slip, ':h') })
  assert(id, 'the server did not start')
  assert(vim.lsp.buf_attach_client(buf, id), 'the buffer was not attached')
  local client = vim.lsp.get_client_by_id(id)

  local diagnostics
  assert(vim.wait(deadline, function()
    diagnostics = vim.diagnostic.get(buf)
    return #diagnostics > 0
  end, 20), 'no diagnostic arrived')
  local d
  for _, x in ipairs(diagnostics) do
    if x.lnum == line and x.col == col then d = x end
  end
  assert(d, string.format('no diagnostic at the slip %d:%d: %s', line, col, vim.inspect(diagnostics)))
  assert(d.severity == vim.diagnostic.severity.ERROR, 'the slip is not an error')

  local lsp = d.user_data and d.user_data.lsp or {}
  local reply = client.request_sync('textDocument/codeAction', {
    textDocument = { uri = vim.uri_from_bufnr(buf) },
    range = { start = { line = d.lnum, character = d.col }, ['end'] = { line = d.end_lnum, character = d.end_col } },
    context = { diagnostics = { lsp } },
  }, deadline, buf)
  assert(reply and not reply.err, 'codeAction failed: ' .. vim.inspect(reply))
  local action = reply.result and reply.result[1]
  assert(action and action.kind == 'quickfix' and action.edit, 'no quick fix: ' .. vim.inspect(reply.result))
  vim.lsp.util.apply_workspace_edit(action.edit, client.offset_encoding)

  local now = vim.api.nvim_buf_get_lines(buf, 0, -1, false)
  assert(vim.deep_equal(now, meant),
         'the fixed buffer is not the meant stage:\n' .. table.concat(now, '\n'))

  -- The fixed stage loads: the error goes away.
  assert(vim.wait(deadline, function()
    for _, x in ipairs(vim.diagnostic.get(buf)) do
      if x.severity == vim.diagnostic.severity.ERROR then return false end
    end
    return true
  end, 20), 'the error stayed after the fix')

  local hover = client.request_sync('textDocument/hover', {
    textDocument = { uri = vim.uri_from_bufnr(buf) },
    position = { line = 7, character = 2 },
  }, deadline, buf)
  local text = hover and hover.result and hover.result.contents and hover.result.contents.value or ''
  assert(text:find('paramX of step 1 of object 1', 1, true), 'the hover does not name the field: ' .. text)

  client.stop()
end

local ok, err = pcall(run)
if ok then
  vim.cmd('qall!')
else
  io.stderr:write('FAIL: ' .. tostring(err) .. '\n')
  vim.cmd('cquit 1')
end

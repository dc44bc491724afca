-- A strict-globals guard and no __G__TRACKBACK__: the host's own lookups
-- must not trip the guard. The handler runs when the refused connection is
-- reported, outside main.
socket = cc.CClientSocket:createSocket(function(cmd)
    error("handler broke on " .. cmd:getmain() .. "/" .. cmd:getsub())
end)
setmetatable(_G, {
    __index = function(_, name) error("undefined global " .. tostring(name), 2) end,
    __newindex = function(_, name) error("new global " .. tostring(name), 2) end,
})
socket:connectSocket("127.0.0.1", 1)
release_print("guard set")

-- Never returns: the launch hangs here.
release_print("busy")
while true do end

release_print("asking to stop")
return true

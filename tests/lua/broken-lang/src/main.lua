release_print("main ran")

-- No __G__TRACKBACK__: the error must still be reported.
release_print("before the error")
error("main broke")

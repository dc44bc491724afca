#!/bin/sh
# The reference check fails, naming them, on a kernel function added without
# its line and on a line whose function is gone.
tool=$1
reference=$2
out=$("$tool" --prelude 'local t = debug.getregistry()["cc.CCmd_Data"] rawset(t, "pushnothing", function() end) rawset(t, "getmain", nil)' \
    --check "$reference" 2>&1) && { echo "the check passed"; exit 1; }
for want in 'cc.CCmd_Data.pushnothing: registered without its line' \
    'cc.CCmd_Data.getmain: the line names nothing registered'; do
    echo "$out" | grep -qF "$want" || { echo "missing: $want"; echo "$out"; exit 1; }
done

#!/usr/bin/env bash
# Runs each fuzz target for a bounded time: fuzz/run.sh <build dir> <seconds>
# [target...] (all when none is named). The corpus of a target is the
# generated one in <build dir>/fuzz/corpus/<target> (new inputs go there)
# plus the committed seeds in fuzz/corpus/<target>; crashes are written to
# <build dir>/fuzz/findings/<target>/. Exits non-zero when a target failed.
set -uo pipefail

build=$1
seconds=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(fuzz_image fuzz_files fuzz_buffers fuzz_app fuzz_cmd_data fuzz_protocal fuzz_packets fuzz_console fuzz_animations fuzz_particles fuzz_audio fuzz_fnt fuzz_ttf fuzz_uri fuzz_http_header fuzz_materials fuzz_autopolygon fuzz_tmx)
  targets+=(fuzz_upload)
  targets+=(fuzz_console_upload fuzz_sendrequest)
  targets+=(fuzz_richtext)
  targets+=(fuzz_xhr_response)
  targets+=(fuzz_ws_message)
  targets+=(fuzz_script_loader fuzz_sprite_frames fuzz_language_tables)
  targets+=(fuzz_lua_api)
  targets+=(fuzz_pu_scripts)
  targets+=(fuzz_models)
  targets+=(fuzz_armature_json)
  targets+=(fuzz_armature_xml)
  targets+=(fuzz_armature_binary)
  targets+=(fuzz_manifest fuzz_zip_extract)
  targets+=(fuzz_navmesh)
  targets+=(fuzz_assets_package)
  targets+=(fuzz_ccbi)
  targets+=(fuzz_csd fuzz_csb)
  targets+=(fuzz_skeleton)
  targets+=(fuzz_ui_files)
  targets+=(fuzz_triggers fuzz_ui_action_nodes)
  targets+=(fuzz_json_files)
  targets+=(fuzz_binary_scenes)
fi

# fuzz_animations, fuzz_sprite_frames, fuzz_materials and fuzz_lua_api open
# a window (for a sprite sheet's texture, for programs and textures, for the
# running scene), fuzz_models in its sprite-building mode, fuzz_pu_scripts
# in its particle-system mode, fuzz_armature_json in its
# armature-building mode and fuzz_json_files (widgets, sprites); the others are
# headless. A display (Xvfb, software GL) is
# given when there is none.
if [ -z "${DISPLAY:-}" ] && [ -z "${FUZZ_IN_XVFB:-}" ]; then
  export FUZZ_IN_XVFB=1
  exec xvfb-run -a -s "-noreset -screen 0 1280x1024x24" env LIBGL_ALWAYS_SOFTWARE=1 ALSOFT_DRIVERS=null \
    "$0" "$build" "$seconds" "${targets[@]}"
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:halt_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1:suppressions=$here/ubsan.supp}
# Leaks of the system libraries themselves (fontconfig, the GL driver), as in the tests.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$here/../tests/sanitizer/lsan.supp:print_suppressions=0}
failed=()
for t in "${targets[@]}"; do
  corpus="$build/fuzz/corpus/$t"
  findings="$build/fuzz/findings/$t"
  mkdir -p "$corpus" "$findings"
  seeds=()
  [ -d "$here/corpus/$t" ] && seeds=("$here/corpus/$t")
  # Font faces are larger than the other inputs.
  maxlen=20000
  [ "$t" = fuzz_ttf ] && maxlen=800000
  # Skeletons as deep as the nested seed.
  [ "$t" = fuzz_skeleton ] && maxlen=210000
  # Sequences of up to 24 steps of 10 bytes, long from the start: one step
  # alone finds new coverage for hours and would keep the inputs short.
  lengths=()
  [ "$t" = fuzz_lua_api ] && maxlen=240 && lengths=(-len_control=0)
  leaks=1
  asan=$ASAN_OPTIONS
  # Per-input limits of the studio, builder, armature and skeleton readers,
  # far above their largest seed's time and peak: an input whose work
  # outgrows its bytes is a finding. Their class names come as a dictionary.
  limits=(-timeout=25)
  case "$t" in
    fuzz_csb|fuzz_csd|fuzz_json_files|fuzz_binary_scenes|fuzz_ui_files|fuzz_language_tables|fuzz_triggers|fuzz_ui_action_nodes|fuzz_ccbi|fuzz_skeleton|fuzz_armature_json)
      limits=(-timeout=10 -rss_limit_mb=1536 -malloc_limit_mb=1024);;
    # The inflating readers: an input of 20000 bytes unpacks to at most
    # 20 MB (deflate's 1032 : 1), an image to the fuzz GPU's largest
    # texture (4096 a side: 85 MB); a block far past those is a finding.
    fuzz_buffers|fuzz_image|fuzz_tmx|fuzz_particles)
      limits=(-timeout=10 -rss_limit_mb=1536 -malloc_limit_mb=512);;
  esac
  # The numbers every reader must bound, with the target's own dictionary.
  dict="$build/fuzz/$t.dict"
  cat "$here/dict/numbers.dict" > "$dict"
  [ -f "$here/dict/$t.dict" ] && cat "$here/dict/$t.dict" >> "$dict"
  limits+=(-dict="$dict")
  echo "== $t (${seconds}s)"
  if ! ASAN_OPTIONS="$asan" "$build/fuzz/$t" -max_total_time="$seconds" -max_len="$maxlen" "${lengths[@]}" -detect_leaks="$leaks" "${limits[@]}" -close_fd_mask=1 \
      -artifact_prefix="$findings/" -print_final_stats=1 "$corpus" "${seeds[@]}" \
      2>"$build/fuzz/$t.log"; then
    failed+=("$t")
    tail -n 40 "$build/fuzz/$t.log"
  fi
  grep -E "^stat::number_of_executed_units|^#[0-9]+.*DONE" "$build/fuzz/$t.log" | tail -n 2
done
if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz: failed: ${failed[*]} (inputs in $build/fuzz/findings/)"
  exit 1
fi
echo "fuzz: ${#targets[@]} target(s) ran ${seconds}s each without a finding"

# The benchmarks' private display, sourced by the frame-rate scripts:
# qv_bench_display starts Xvfb on a free display number for the rest of
# the script (it is stopped when the script exits) and chooses Mesa's
# software renderer.
qv_bench_display() {
    local display=:$(( 90 + RANDOM % 100 ))
    Xvfb "$display" -screen 0 1280x1024x24 >/dev/null 2>&1 &
    qv_bench_xvfb=$!
    trap 'kill $qv_bench_xvfb' EXIT
    sleep 1
    export DISPLAY="$display" LIBGL_ALWAYS_SOFTWARE=1 SDL_VIDEODRIVER=x11
}

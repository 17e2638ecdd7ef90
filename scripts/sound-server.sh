# Sourced by the test scripts: a private PulseAudio server for Wine's sound output and input.
#
#   sound_server_start FOLDER   starts it with its files in FOLDER and exports
#                               XDG_RUNTIME_DIR, PULSE_SERVER (Wine's audio driver finds it there)
#                               and TV_SOUND_CAPTURE (the file that receives everything played)
#                               and TV_SOUND_LOG (the server's debug log, with times since its
#                               start: the e2e checks read the underruns it names)
#   sound_server_stop           ends it and the capture reader (call it from the exit trap)
#   sound_server_feed FILE      plays FILE into the input (what a recording program hears)
#
# The default output is a pipe sink paced by the system clock: what a program plays comes out of
# its FIFO sample for sample, in real time, as 16-bit little-endian stereo at 44100 Hz (the server
# resamples anything else), and a reader copies it into the capture file. The default input is
# the monitor of a null sink, which `paplay -d tv_input` feeds. Wine programs see that sink as an
# output device named "tv_input" (exported as TV_SOUND_INPUT): a test under Wine plays a known
# signal into it and records it back through the default input.
sound_server_pid=""
sound_reader_pid=""

sound_server_start() {
  local dir="$1"
  mkdir -p "$dir"
  dir="$(cd "$dir" && pwd)"
  export XDG_RUNTIME_DIR="$dir/runtime"
  rm -rf "$XDG_RUNTIME_DIR"
  mkdir -p -m 700 "$XDG_RUNTIME_DIR/pulse"
  export PULSE_SERVER="unix:$XDG_RUNTIME_DIR/pulse/native"
  export TV_SOUND_CAPTURE="$dir/capture.raw"
  local fifo="$dir/output.fifo"
  export TV_SOUND_LOG="$dir/pulseaudio.log"
  rm -f "$fifo" "$TV_SOUND_CAPTURE" "$TV_SOUND_LOG"
  # No configuration files, no autospawn, never exits on idle; only the modules named here.
  HOME="$dir" pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --system=no \
    --log-target=file:"$TV_SOUND_LOG" --log-level=debug --log-time=1 \
    -L "module-native-protocol-unix auth-anonymous=1 socket=$XDG_RUNTIME_DIR/pulse/native" \
    -L "module-pipe-sink sink_name=tv_output file=$fifo format=s16le rate=44100 channels=2 use_system_clock_for_timing=yes" \
    -L "module-null-sink sink_name=tv_input sink_properties=device.description=tv_input" \
    </dev/null >/dev/null 2>&1 &
  sound_server_pid=$!
  local ready=""
  for _ in $(seq 100); do
    if [ -p "$fifo" ] && pactl info >/dev/null 2>&1; then ready=1; break; fi
    sleep 0.1
  done
  if [ -z "$ready" ]; then
    echo "the sound server did not start (see $dir/pulseaudio.log)" >&2
    return 1
  fi
  cat "$fifo" >"$TV_SOUND_CAPTURE" &
  sound_reader_pid=$!
  pactl set-default-sink tv_output >/dev/null
  pactl set-default-source tv_input.monitor >/dev/null
  export TV_SOUND_INPUT=tv_input
  echo "sound server: $PULSE_SERVER, capture in $TV_SOUND_CAPTURE"
}

sound_server_feed() {
  paplay -d tv_input "$1"
}

sound_server_stop() {
  [ -n "$sound_server_pid" ] && kill "$sound_server_pid" 2>/dev/null && wait "$sound_server_pid" 2>/dev/null
  [ -n "$sound_reader_pid" ] && kill "$sound_reader_pid" 2>/dev/null && wait "$sound_reader_pid" 2>/dev/null
  sound_server_pid=""
  sound_reader_pid=""
  return 0
}

# Sourced by the scripts that show Windows programs' windows under wine:
#   wine_ui_env BUILD-DIR
# starts an Xvfb display of its own and exports DISPLAY (the wine session
# keeps the display of its first program, so this comes before any wine),
# and compiles the Japanese locale the wizard's users have into
# BUILD-DIR/locale (wine's code page 932 follows it). wine_ui_env_stop ends
# the display.
wine_ui_xvfb_pid=

wine_ui_env() {
  local dir=$1
  mkdir -p "$dir"
  rm -f "$dir/xvfb.display"
  Xvfb -displayfd 7 -screen 0 1280x1024x24 -nolisten tcp 7>"$dir/xvfb.display" 2>/dev/null &
  wine_ui_xvfb_pid=$!
  for _ in $(seq 100); do
    [[ -s "$dir/xvfb.display" ]] && break
    sleep 0.1
  done
  export DISPLAY=":$(head -n1 "$dir/xvfb.display")"
  if [[ ! -f "$dir/locale/ja_JP.UTF-8/LC_CTYPE" ]]; then
    mkdir -p "$dir/locale"
    localedef -i ja_JP -f UTF-8 "$dir/locale/ja_JP.UTF-8" 2>/dev/null ||
      [[ -f "$dir/locale/ja_JP.UTF-8/LC_CTYPE" ]]
  fi
  export LOCPATH=$PWD/$dir/locale
}

wine_ui_env_stop() {
  if [[ -n "$wine_ui_xvfb_pid" ]]; then
    kill "$wine_ui_xvfb_pid" 2>/dev/null || true
    wine_ui_xvfb_pid=
  fi
}

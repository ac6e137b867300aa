# Sourced by the scripts of db/ and tests/db/: a private Firebird
# configuration root for the embedded engine or a private server, so that
# they load the plugin rendo_fileop from a folder of our choosing.

firebird_lib=${FIREBIRD_LIB:-/usr/lib/x86_64-linux-gnu/firebird/3.0}

# firebird_root_create ROOT UDR_DIR
# Makes ROOT a configuration root (use it with FIREBIRD=ROOT) whose engine
# looks for UDR modules in UDR_DIR; firebird.conf starts empty (defaults).
firebird_root_create() {
  local root=$1 udr_dir=$2
  mkdir -p "$root/intl"
  # A real copy: through a symbolic link every fbintl character set,
  # SJIS_0208 included, stays undefined.
  cp "$firebird_lib/intl/libfbintl.so" "$root/intl/"
  ln -sf "$firebird_lib/firebird.msg" "$root/firebird.msg"
  : >"$root/firebird.conf"
  : >"$root/databases.conf"
  # The engine searches only the path of plugins.conf for modules.
  # shellcheck disable=SC2016 # $(dir_plugins) is for Firebird, not the shell
  printf 'Plugin = UDR {\n\tModule = $(dir_plugins)/udr_engine\n\tConfig = UDR_config\n}\nConfig = UDR_config {\n\tpath = %s\n}\n' \
    "$udr_dir" >"$root/plugins.conf"
}

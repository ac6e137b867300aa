# Sourced by the script tests of tests/db: named checks that count failures.

failures=0

# check NAME EXPECTED ACTUAL
check() {
  if [ "$2" = "$3" ]; then
    echo "ok   $1"
  else
    echo "FAIL $1: expected [$2], got [$3]"
    failures=$((failures + 1))
  fi
}

# truth COMMAND: "yes" when the shell command succeeds, else "no".
truth() { if eval "$1"; then echo yes; else echo no; fi; }

# contains TEXT PART: "yes" when TEXT holds PART.
contains() { if [[ "$1" == *"$2"* ]]; then echo yes; else echo no; fi; }

# isql_values: isql's answer without headings, blank lines and padding;
# the columns of a row joined by one space.
isql_values() { sed '/^[[:space:]]*$/d; /^=*[[:space:]=]*$/d; s/^[[:space:]]*//; s/[[:space:]]*$//' | tr -s ' '; }

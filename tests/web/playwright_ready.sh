# Sourced by the browser tests: returns 1 (and says "chromium cannot start") when there is no
# Chromium; otherwise installs playwright-core from package-lock.json into node_modules when it
# is not there yet (no browser is downloaded: Debian's chromium is driven).
#   WEB=tests/web; source "$WEB/playwright_ready.sh" || exit 0
if [ -z "${CHROMIUM:-}" ] && ! command -v chromium >/dev/null && ! command -v chromium-browser >/dev/null; then
  echo "chromium cannot start: there is none on PATH (Debian's package chromium)"
  return 1
fi
stamp="$WEB/node_modules/.installed-lock"
if ! cmp -s "$WEB/package-lock.json" "$stamp"; then
  # Two builds may run this at once; one installs, the other waits for it.
  (
    flock 9
    if ! cmp -s "$WEB/package-lock.json" "$stamp"; then
      (cd "$WEB" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
      cp "$WEB/package-lock.json" "$stamp"
    fi
  ) 9>"${TMPDIR:-/tmp}/gorbel-web-npm.lock"
fi

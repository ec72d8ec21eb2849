# SPDX-License-Identifier: GPL-2.0-or-later
# Writes the newest release of CHANGELOG.md (Keep a Changelog) as a Debian changelog entry:
# the version of its "## [VERSION] - DATE" heading, its "- " items (continuation lines joined)
# wrapped to 78 columns, and, when there are older releases, a pointer to the whole history.
# Only the newest: Debian's format wants a time of day for each entry and no two on one date.
#   awk -v package=P -v maintainer='NAME <MAIL>' -v when='RFC 2822 DATE' \
#       -f debian_changelog.awk CHANGELOG.md
function flush() {
  if (item == "") return
  n = split(item, words, " ")
  line = "  *"
  for (i = 1; i <= n; i++) {
    if (length(line) + 1 + length(words[i]) > 78 && line != "  *" && line != "   ") {
      print line
      line = "   "
    }
    line = line " " words[i]
  }
  print line
  item = ""
}
/^## \[/ {
  if (version != "") { older = 1; exit }
  version = $2
  gsub(/[][]/, "", version)
  printf "%s (%s) unstable; urgency=medium\n\n", package, version
  next
}
version == "" { next }
/^- / { flush(); item = substr($0, 3); next }
/^  +[^ ]/ && item != "" { sub(/^ +/, ""); item = item " " $0; next }
{ flush() }
END {
  if (version == "") { print "debian_changelog: no \"## [VERSION]\" heading" > "/dev/stderr"; exit 1 }
  flush()
  if (older) {
    item = "The changes of the earlier releases are in CHANGELOG.md.gz beside this file."
    flush()
  }
  printf "\n -- %s  %s\n", maintainer, when
}

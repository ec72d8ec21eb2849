#!/bin/sh
# The AppStream metainfo passes appstreamcli (Debian package appstream) without the network,
# strictly: any issue above the pedantic level fails.
#   validate_metainfo.sh FILE.metainfo.xml
set -eu
if ! command -v appstreamcli >/dev/null 2>&1; then
  echo "SKIP: appstreamcli not found (Debian package appstream)"
  exit 77
fi
appstreamcli validate --no-net --strict --explain "$1"

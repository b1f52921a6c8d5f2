#!/usr/bin/env bash
# What debian/ repeats from the rest of the tree stays the same as it: the licence texts of
# debian/copyright are those of LICENSE, LICENSE.assets and LICENSE.log-font (below their lines
# of dashes), and the newest version of debian/changelog is the project's and the metainfo's
# newest release.
#   debian_test.sh SOURCE_DIR PROJECT_VERSION
set -uo pipefail
source_dir=$1
project_version=$2
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The stand-alone License paragraph NAME of debian/copyright: its text lines, as written there.
license_text() {
    awk -v name="$1" '
        /^$/ { blank = 1; inside = 0; next }
        blank && $0 == "License: " name { inside = 1; blank = 0; next }
        inside && /^ / { print; next }
        { inside = 0; blank = 0 }
    ' "$source_dir/debian/copyright"
}
# The licence file's text below its line of dashes, as a copyright file writes it.
as_paragraph() {
    sed '1,/^-\{72\}$/d' "$source_dir/$1" | sed -e 's/[[:space:]]*$//' -e 's/^$/./' -e 's/^/ /' |
        sed -e ':a' -e '/^ \.$/{$d;N;ba' -e '}'
}
for license in Zlib:LICENSE CC-BY-4.0:LICENSE.assets OFL-1.1:LICENSE.log-font; do
    name=${license%%:*}
    file=${license#*:}
    if [ -z "$(license_text "$name")" ]; then
        fail "debian/copyright has no License paragraph $name"
    elif ! diff <(license_text "$name") <(as_paragraph "$file") >/tmp/debian-test-$$.diff; then
        fail "debian/copyright's $name is not the text of $file:"
        head -20 /tmp/debian-test-$$.diff
    fi
done
rm -f /tmp/debian-test-$$.diff

changelog_version=$(sed -n '1s/^pokotan (\([^)]*\)).*/\1/p' "$source_dir/debian/changelog")
release_version=$(grep -m1 -o '<release version="[^"]*"' \
    "$source_dir"/packaging/*.metainfo.xml.in | cut -d'"' -f2)
[ "$changelog_version" = "$project_version" ] ||
    fail "CMakeLists.txt says version $project_version, but debian/changelog's newest entry is" \
        "'$changelog_version': give the new version an entry there"
[ "$release_version" = "$project_version" ] ||
    fail "CMakeLists.txt says version $project_version, but the metainfo's newest release is" \
        "'$release_version': give the new version a release there"

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "debian: every check passed"

#!/usr/bin/env bash
# SPDX-FileCopyrightText: the nyilvantartas authors
# SPDX-License-Identifier: MIT
# tests/readme-install.sh BUILD: runs README.md's own lines for a CMake
# install and for its removal, as they stand in its sh blocks, against the
# built program in BUILD (which stands in for build/release), with a home of
# its own in a temporary folder, where the lines' ~ points. Both ways:
# - an install at the prefix, then the removal by the manifest, which must
#   remove exactly the files that the install made, and nothing beside them;
# - a real install at the prefix, then one staged with DESTDIR, then the
#   staging folder's removal: the staged files must go, and the real
#   install must stay, byte for byte (the manifest lists the paths without
#   DESTDIR, so a removal by it would take the real install instead).
# Each line must stand once in the English part and once in the Hungarian,
# the same in both.
set -euo pipefail
export LC_ALL=C
(($# == 1)) || { echo "usage: $0 BUILD" >&2; exit 2; }
build=$(realpath "$1")
readme=$(realpath "$(dirname "$0")/../README.md")
fail() { echo "readme-install: $*" >&2; exit 1; }
[[ -f $build/cmake_install.cmake ]] || fail "$build is not a build folder"

# The lines of README.md's sh blocks, and the one line of each kind.
block_lines=$(awk '/^ *```sh$/ { inside = 1; next }
                   /^ *```/ { inside = 0; next }
                   inside { sub(/^ +/, ""); print }' "$readme")
the_line() {
    local kind=$1 pattern=$2 lines
    lines=$(grep -E -- "$pattern" <<<"$block_lines") ||
        fail "README.md has no sh line for $kind (/$pattern/)"
    (($(wc -l <<<"$lines") == 2)) ||
        fail "README.md has not one line for $kind in each language:"$'\n'"$lines"
    lines=$(sort -u <<<"$lines")
    (($(wc -l <<<"$lines") == 1)) ||
        fail "README.md's two languages differ for $kind:"$'\n'"$lines"
    # The test runs it in a home of its own: no path may lead out of it.
    [[ $lines != *[[:space:]=]/* ]] || fail "the line for $kind leaves the home: $lines"
    printf '%s\n' "$lines"
}
install_line=$(the_line "an install" '^cmake --install ')
removal_line=$(the_line "the removal" '^xargs .*install_manifest\.txt')
staged_line=$(the_line "a staged install" '^DESTDIR=[^ ]+ cmake --install ')
unstage_line=$(the_line "the staging folder's removal" '^rm -r ')

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export HOME=$tmp/home
mkdir -p "$HOME" "$tmp/source/build"
ln -s "$build" "$tmp/source/build/release"
cd "$tmp/source"
run() {
    echo "\$ $1"
    sh -ec "$1" || fail "the README's line failed: $1"
}
# Every file and folder in the home, a file with its checksum.
snapshot() {
    (cd "$HOME" && find . -mindepth 1 -printf '%y %P\n' | sort | while read -r type path; do
        if [[ $type == f ]]; then
            printf 'f %s %s\n' "$path" "$(sha256sum <"$path" | cut -d' ' -f1)"
        else
            printf '%s %s\n' "$type" "$path"
        fi
    done)
}
# A snapshot's files (not its folders), in order for comm.
files_of() { { grep -v '^d ' <<<"$1" || true; } | sort; }
# The paths, from the home, of the files in the second snapshot but not in
# the first; and the manifest's paths, from the home.
new_files() { comm -13 <(files_of "$1" | cut -d' ' -f2) <(files_of "$2" | cut -d' ' -f2); }
listed() {
    local path
    while IFS= read -r path || [[ -n $path ]]; do
        [[ $path == "$HOME"/* ]] || fail "the manifest lists $path, outside the home"
        printf '%s\n' "${path#"$HOME"/}"
    done <"$build/install_manifest.txt" | sort
}

# Files of other programs beside the install's, which must stay.
mkdir -p "$HOME/.local/bin" "$HOME/.local/share/man/man1" "$HOME/.local/share/doc/other"
echo other >"$HOME/.local/bin/other"
echo other >"$HOME/.local/share/man/man1/other.1"
echo other >"$HOME/.local/share/doc/other/README.md"

# An install at the prefix, and the removal by the manifest.
before=$(snapshot)
run "$install_line"
installed=$(snapshot)
made=$(new_files "$before" "$installed")
[[ -n $made ]] || fail "the install made no file in the home"
manifest=$(listed)
[[ $made == "$manifest" ]] ||
    fail "the install made"$'\n'"$made"$'\n'"and the manifest lists"$'\n'"$manifest"
[[ -z $(comm -23 <(files_of "$before") <(files_of "$installed")) ]] ||
    fail "the install changed files that were there before it"
run "$removal_line"
after=$(snapshot)
[[ $(files_of "$after") == "$(files_of "$before")" ]] ||
    fail "the removal did not leave exactly the files that were there before the install:"$'\n'"$(
        diff <(files_of "$before") <(files_of "$after") || true)"

# A real install at the prefix, then one staged beside it, then the
# staging folder's removal.
run "$install_line"
real=$(snapshot)
run "$staged_line"
staged=$(snapshot)
made=$(new_files "$real" "$staged")
[[ -n $made ]] || fail "the staged install made no file"
[[ -z $(comm -23 <(files_of "$real") <(files_of "$staged")) ]] ||
    fail "the staged install changed the real install"
# Each staged file is a path of the manifest under the staging folder.
first=$(head -n 1 <<<"$made")
stage=${first%%/"${HOME#/}"/*}
[[ $stage != "$first" && $stage != .local* ]] ||
    fail "the staged install wrote $first, not under a staging folder"
manifest=$(listed)
expected=$(while IFS= read -r path; do
    printf '%s/%s/%s\n' "$stage" "${HOME#/}" "$path"
done <<<"$manifest")
[[ $made == "$(sort <<<"$expected")" ]] ||
    fail "the staged install made"$'\n'"$made"$'\n'"for the manifest's"$'\n'"$manifest"
run "$unstage_line"
[[ $(snapshot) == "$real" ]] ||
    fail "the staging folder's removal did not leave exactly the real install:"$'\n'"$(
        diff <(echo "$real") <(snapshot) || true)"
echo "readme-install: both ways removed what they installed and nothing else"

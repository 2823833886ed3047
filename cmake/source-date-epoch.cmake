# SPDX-FileCopyrightText: the nyilvantartas authors
# SPDX-License-Identifier: MIT
# The commit's time, which git archive writes here (export-subst in
# .gitattributes) in a tree without .git; a checkout keeps the placeholder.
set(NYILVANTARTAS_ARCHIVE_EPOCH "$Format:%ct$")

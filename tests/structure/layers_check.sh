#!/bin/sh
# The layers the folders show, as the includes of each source file keep them. The rules are
# the table "Which folder may use which" of ARCHITECTURE.md, read from it, so that the
# diagram and the check cannot part: each row names folders (`menu/`) or files
# (`menu/main.cpp`, which take their own row over their folder's), what they may include, and
# whether they may include system headers. Besides the table:
#   - every quoted include names a file of the repository by its path from the root: no "..",
#     no "./", no system header in quotes;
#   - without system headers a file includes only the C++ standard library's among the angled
#     ones, whose names have neither a "." nor a "/" (<cstdio>, <string>);
#   - terminfo's headers (term.h, curses.h, ncurses.h, termcap.h) appear only in the terminal
#     files, host/terminal*;
#   - every top-level folder that holds source files has a row (build folders aside);
#   - no module (a file's name without .cpp or .h) includes, through others, one that includes
#     it: the modules of each folder stand in layers too.
# Names each offending line under the rule it breaks and exits 1; exits 2 when the tree or the
# table is not there.
#   usage: layers_check.sh SOURCE_DIR
set -eu
root=${1:?usage: layers_check.sh SOURCE_DIR}
cd "$root" 2>/dev/null || {
  echo "layers_check: no directory $root" >&2
  exit 2
}
if [ ! -f ARCHITECTURE.md ]; then
  echo "layers_check: $root has no ARCHITECTURE.md, whose table the check keeps" >&2
  exit 2
fi

# The table's rows, one a line: SUBJECTS<tab>ALLOWED<tab>SYSTEM ("yes" or "no"), the names
# being the cells' words in backquotes. A row whose second cell names nothing (the tests'
# "everything") has ALLOWED "*" and is not checked.
rows=$(awk -F'|' '
  /^## / { inside = ($0 ~ /^## Which folder may use which/) ; next }
  function names(cell,   out, n, i, parts) {
    n = split(cell, parts, "`"); out = ""
    for (i = 2; i <= n; i += 2) out = out (out == "" ? "" : " ") parts[i]
    return out
  }
  inside && /^\| *`/ {
    allowed = names($3)
    if (allowed == "") allowed = "*"
    system_headers = ($4 ~ /yes/) ? "yes" : "no"
    print names($2) "\t" allowed "\t" system_headers
  }' ARCHITECTURE.md)
if [ -z "$rows" ]; then
  echo "layers_check: ARCHITECTURE.md has no table under \"## Which folder may use which\"" >&2
  exit 2
fi

# The folders the table names: each must hold source files, and no other folder may.
named=$(printf '%s\n' "$rows" | cut -f1 | tr ' ' '\n' | sed -n 's|^\([^/]*\)/$|\1|p' | sort -u)
unnamed=$(find . -path './build*' -prune -o -path './.*' -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) -print |
  cut -d/ -f2 | sort -u | grep -vxF "$named" || true)
if [ -n "$unnamed" ]; then
  echo "A folder of source files that the table of ARCHITECTURE.md does not name:"
  printf '%s\n' "$unnamed" | sed 's|$|/|'
  exit 1
fi
checked=$(printf '%s\n' "$rows" | awk -F'\t' '$2 != "*" { print $1 }' | tr ' ' '\n' | sed -n 's|^\([^/]*\)/$|\1|p' | sort -u)
for folder in $checked; do
  if [ -z "$(find "$folder" -type f \( -name '*.cpp' -o -name '*.h' \) 2>/dev/null | head -n 1)" ]; then
    echo "layers_check: $root has no source files in $folder/, which the table names" >&2
    exit 2
  fi
done

# shellcheck disable=SC2086  # the folder names have no blanks
sources=$(find $checked -type f \( -name '*.cpp' -o -name '*.h' \) -print | sort)

# shellcheck disable=SC2086  # the file names have no blanks
printf '%s\n' "$rows" | awk -F'\t' '$2 != "*"' | awk -F'\t' -v sources="$sources" '
  BEGIN { include = "^[ \t]*#[ \t]*include[ \t]*" }
  # The rows: by subject, what it may include and whether it may include system headers.
  {
    n = split($1, subjects, " ")
    for (i = 1; i <= n; i++) { allowed[subjects[i]] = $2; system_headers[subjects[i]] = $3 }
    next
  }
  function offend(rule, file, line, text) {
    report[rule] = report[rule] file ":" line ":" text "\n"
    failed = 1
  }
  function is_repository_file(path,   line, status) {
    status = (getline line < path)
    close(path)
    return status >= 0
  }
  function module_of(path) {
    sub(/\.(cpp|h)$/, "", path)
    return path
  }
  # An include between two modules, for the search for circles.
  function link(file, line, text, target,   from, to) {
    from = module_of(file)
    to = module_of(target)
    if (from == to || (from, to) in through) return
    through[from, to] = file ":" line ":" text
    next_modules[from] = next_modules[from] " " to
  }
  # Depth first from `module`: a module met again while it is still on the path closes a circle,
  # which is reported once, by the includes that make it.
  function search(module,   n, i, targets, k, circle, key) {
    state[module] = "on the path"
    path[++depth] = module
    n = split(next_modules[module], targets, " ")
    for (i = 1; i <= n; i++) {
      if (state[targets[i]] == "on the path") {
        for (k = depth; path[k] != targets[i]; k--) {}
        circle = ""
        key = ""
        for (; k <= depth; k++) {
          circle = circle through[path[k], (k < depth ? path[k + 1] : targets[i])] "\n"
          key = key " " path[k]
        }
        if (!(key in circles)) {
          circles[key] = 1
          report["Modules that include each other, in a circle"] = report["Modules that include each other, in a circle"] circle
          failed = 1
        }
      } else if (state[targets[i]] == "") {
        search(targets[i])
      }
    }
    depth--
    state[module] = "done"
  }
  function may_include(file, target,   n, i, names) {
    n = split(allowed[row_of[file]], names, " ")
    for (i = 1; i <= n; i++) {
      if (names[i] ~ /\/$/ && index(target, names[i]) == 1) return 1
      if (names[i] == target) return 1
    }
    return 0
  }
  END {
    count = split(sources, files, "\n")
    for (f = 1; f <= count; f++) {
      file = files[f]
      folder = substr(file, 1, index(file, "/"))
      row_of[file] = (file in allowed) ? file : folder
      line_number = 0
      while ((getline text < file) > 0) {
        line_number++
        if (text !~ include) continue
        name = text
        sub(include, "", name)
        quoted = (substr(name, 1, 1) == "\"")
        closing = quoted ? "\"" : ">"
        name = substr(name, 2)
        name = substr(name, 1, index(name, closing) - 1)
        base = name
        sub(/.*\//, "", base)
        if (base ~ /^(term|curses|ncurses|termcap)\.h$/ && file !~ /^host\/terminal[^\/]*$/)
          offend("Only the terminal files (host/terminal*) use terminfo", file, line_number, text)
        if (quoted) {
          if (name ~ /(^|\/)\.\.?(\/|$)/ || name !~ /\// || !is_repository_file(name))
            offend("A quoted include names a file of the repository by its path from the root", file, line_number, text)
          else if (!may_include(file, name))
            offend(row_of[file] " may include only " allowed[row_of[file]], file, line_number, text)
          else
            link(file, line_number, text, name)
        } else if (system_headers[row_of[file]] != "yes" && name ~ /[.\/]/) {
          offend("System headers in " row_of[file] " (move the host calls into host/ or hostfs/)", file, line_number, text)
        }
      }
      close(file)
    }
    for (f = 1; f <= count; f++) if (state[module_of(files[f])] == "") search(module_of(files[f]))
    for (rule in report) printf "%s:\n%s", rule, report[rule]
    if (failed) exit 1
    print "Each folder includes only what its layer may."
  }'

cmake_minimum_required(VERSION 3.25)
# cmake -DTS=<file.ts> -DOUT=<file.cpp> -P TsToTable.cmake
# Writes the finished translations of a Qt Linguist file as a C++ table
# (messages/english_texts.h), so that the command-line tool, which has no Qt,
# speaks the English that messages/translations/vundral_en.ts gives the desktop
# program. Texts never hold a raw '<' (XML writes &lt;), so each element is
# matched as <tag ...>text</tag>.
file(READ "${TS}" ts)
set(rest "${ts}")
set(context "")
set(source "")
set(have_source FALSE)
set(entries "")
set(count 0)

function(decode out text)
  string(REPLACE "&quot;" "\"" text "${text}")
  string(REPLACE "&apos;" "'" text "${text}")
  string(REPLACE "&lt;" "<" text "${text}")
  string(REPLACE "&gt;" ">" text "${text}")
  string(REPLACE "&amp;" "&" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(literal out text)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  string(REPLACE "\n" "\\n" text "${text}")
  set(${out} "\"${text}\"" PARENT_SCOPE)
endfunction()

while(TRUE)
  string(REGEX MATCH "<(name|source|translation)( [^>]*)?>[^<]*</(name|source|translation)>" element "${rest}")
  if(element STREQUAL "")
    break()
  endif()
  string(FIND "${rest}" "${element}" at)
  string(LENGTH "${element}" length)
  math(EXPR next "${at} + ${length}")
  string(SUBSTRING "${rest}" ${next} -1 rest)

  string(REGEX REPLACE "^<([a-z]+)[^>]*>.*$" "\\1" tag "${element}")
  string(REGEX REPLACE "^<[^>]*>([^<]*)<.*$" "\\1" text "${element}")
  decode(text "${text}")
  if(tag STREQUAL "name")
    set(context "${text}")
  elseif(tag STREQUAL "source")
    set(source "${text}")
    set(have_source TRUE)
  elseif(have_source)
    # type="unfinished", "vanished" or "obsolete": not a translation to use.
    if(NOT element MATCHES "^<translation type=")
      literal(c "${context}")
      literal(s "${source}")
      literal(t "${text}")
      string(APPEND entries "    {${c}, ${s}, ${t}},\n")
      math(EXPR count "${count} + 1")
    endif()
    set(have_source FALSE)
  endif()
endwhile()

file(WRITE "${OUT}.new" "// Made from messages/translations/vundral_en.ts by cmake/TsToTable.cmake at build time.
#include \"messages/english_texts.h\"

namespace vundral::ui {

const EnglishEntry kEnglishEntries[] = {
${entries}};
const std::size_t kEnglishEntryCount = ${count};

}  // namespace vundral::ui
")
file(COPY_FILE "${OUT}.new" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.new")

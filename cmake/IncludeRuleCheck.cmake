# Checks the include rule (see IncludeRule.cmake) for one library or several;
# run in script mode:
#   cmake -DREGRAS=<rule file>[|<rule file>...] -DRAIZ=<project folder>
#         [-DCARIMBO=<stamp>] -P IncludeRuleCheck.cmake
# Every include that breaks the rule is named with its file and line; any
# such include fails the run unless the library's rule says warn only. The
# stamp is touched when the run passes, so that the build checks a library
# again only when one of its files or its link line changes.

cmake_minimum_required(VERSION 3.25)

if(NOT DEFINED REGRAS OR NOT DEFINED RAIZ)
  message(FATAL_ERROR "usage: cmake -DREGRAS=<rule files> -DRAIZ=<project folder> [-DCARIMBO=<stamp>] -P IncludeRuleCheck.cmake")
endif()

# The line number of the first line of <arquivo> that is exactly <texto>.
function(numero_linha arquivo texto saida)
  file(READ ${arquivo} conteudo)
  string(FIND "${conteudo}" "${texto}" posicao)
  string(SUBSTRING "${conteudo}" 0 ${posicao} antes)
  string(LENGTH "${antes}" comQuebras)
  string(REPLACE "\n" "" antes "${antes}")
  string(LENGTH "${antes}" semQuebras)
  math(EXPR numero "${comQuebras} - ${semQuebras} + 1")
  set(${saida} ${numero} PARENT_SCOPE)
endfunction()

string(REPLACE "|" ";" regras "${REGRAS}")
set(erros 0)
foreach(regra IN LISTS regras)
  include(${regra})
  set(avisadas "")
  set(naoDeclaradas "")
  list(JOIN salasPermitidas ", " permitidasTexto)
  foreach(arquivo IN LISTS arquivos)
    # Gone since the build was configured: the next configure forgets it.
    if(NOT EXISTS ${arquivo})
      continue()
    endif()
    file(STRINGS ${arquivo} inclusoes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]+/")
    foreach(inclusao IN LISTS inclusoes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">].*$" "\\1" caminho "${inclusao}")
      # The room of the include: the longest room its path starts with
      # (todasSalas is longest first); a path in no room is not ours.
      set(salaIncluida "")
      set(indice 0)
      foreach(candidata IN LISTS todasSalas)
        string(FIND "${caminho}" "${candidata}/" posicao)
        if(posicao EQUAL 0)
          set(salaIncluida ${candidata})
          list(GET todasBibliotecas ${indice} bibliotecaIncluida)
          break()
        endif()
        math(EXPR indice "${indice} + 1")
      endforeach()
      if(salaIncluida STREQUAL "" OR salaIncluida IN_LIST salasPermitidas)
        continue()
      endif()
      numero_linha(${arquivo} "${inclusao}" linha)
      file(RELATIVE_PATH nome ${RAIZ} ${arquivo})
      if(soAviso)
        # One line per room not declared, naming its first include.
        if(NOT salaIncluida IN_LIST avisadas)
          list(APPEND avisadas ${salaIncluida})
          list(APPEND naoDeclaradas "${bibliotecaIncluida} (first: ${nome}:${linha})")
        endif()
        continue()
      endif()
      # One unwrapped line, as a compiler would write it.
      string(CONCAT texto "${nome}:${linha}: error: #include ${caminho} breaks the include rule: "
                "${biblioteca} (room ${sala}) includes only the rooms of the libraries "
                "its own target_link_libraries names (${permitidasTexto}); "
                "room ${salaIncluida} belongs to ${bibliotecaIncluida}, which it does not link directly.")
      message(NOTICE "${texto}")
      math(EXPR erros "${erros} + 1")
    endforeach()
  endforeach()
  if(soAviso AND naoDeclaradas)
    list(JOIN naoDeclaradas "\n  " lista)
    message(WARNING "${biblioteca} includes libraries its target_link_libraries does not name "
                    "(the include rule, let through as a warning for now):\n  ${lista}")
  endif()
endforeach()

if(erros GREATER 0)
  message(FATAL_ERROR "${erros} include(s) break the include rule: declare the library in the "
                      "includer's target_link_libraries or stop including it.")
endif()
if(DEFINED CARIMBO)
  file(TOUCH ${CARIMBO})
endif()

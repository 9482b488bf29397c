# The include rule, enforced by the build: a library in src/<room> includes
# only "<room>/..." of its own and "<other room>/..." of the fiscora_*
# libraries it names in its own target_link_libraries. The link line is the
# one place a dependency is declared; a room reached only through another
# library's link line must be declared too. The room of a library is its
# folder under src/ (src/ui/configuracao is room "ui/configuracao"); an
# include belongs to the longest room its path starts with.
#
# fiscora_regra_inclusao(<src folder> [SO_AVISO <library>...]) is called once,
# after every library under <src folder> is defined. For each library it
# writes the rule's data, runs IncludeRuleCheck.cmake over the library's
# sources and headers before the library compiles (a stamp that depends on
# them), and adds one ctest test that checks every library. The libraries
# after SO_AVISO break the rule with a warning instead of an error, until
# their link lines declare what they include.

set(FISCORA_VERIFICA_INCLUSAO ${CMAKE_CURRENT_LIST_DIR}/IncludeRuleCheck.cmake)

# Every library target defined in <pasta> and the folders below it.
function(fiscora_bibliotecas_em pasta saida)
  get_property(alvos DIRECTORY ${pasta} PROPERTY BUILDSYSTEM_TARGETS)
  set(bibliotecas "")
  foreach(alvo IN LISTS alvos)
    get_target_property(tipo ${alvo} TYPE)
    if(tipo MATCHES "^(STATIC|SHARED|OBJECT|MODULE)_LIBRARY$")
      list(APPEND bibliotecas ${alvo})
    endif()
  endforeach()
  get_property(subpastas DIRECTORY ${pasta} PROPERTY SUBDIRECTORIES)
  foreach(subpasta IN LISTS subpastas)
    fiscora_bibliotecas_em(${subpasta} daSubpasta)
    list(APPEND bibliotecas ${daSubpasta})
  endforeach()
  set(${saida} ${bibliotecas} PARENT_SCOPE)
endfunction()

function(fiscora_regra_inclusao raiz)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SO_AVISO")
  fiscora_bibliotecas_em(${raiz} bibliotecas)

  # Room of each library, and every room with its library, longest first so
  # that the check's first match is the longest prefix.
  set(salas "")
  foreach(biblioteca IN LISTS bibliotecas)
    get_target_property(pasta ${biblioteca} SOURCE_DIR)
    file(RELATIVE_PATH sala ${raiz} ${pasta})
    set(sala_${biblioteca} ${sala})
    set(pasta_${biblioteca} ${pasta})
    string(LENGTH "${sala}" tamanho)
    math(EXPR chave "1000 - ${tamanho}")
    list(APPEND salas "${chave}|${sala}|${biblioteca}")
  endforeach()
  list(SORT salas)
  set(todasSalas "")
  set(todasBibliotecas "")
  foreach(item IN LISTS salas)
    string(REPLACE "|" ";" partes "${item}")
    list(GET partes 1 sala)
    list(GET partes 2 biblioteca)
    list(APPEND todasSalas ${sala})
    list(APPEND todasBibliotecas ${biblioteca})
  endforeach()

  set(regras "")
  foreach(biblioteca IN LISTS bibliotecas)
    set(sala ${sala_${biblioteca}})
    # Direct link line only: what the library itself declares.
    get_target_property(ligadas ${biblioteca} LINK_LIBRARIES)
    set(salasPermitidas ${sala})
    set(bibliotecasLigadas "")
    foreach(ligada IN LISTS ligadas)
      if(ligada IN_LIST bibliotecas)
        list(APPEND salasPermitidas ${sala_${ligada}})
        list(APPEND bibliotecasLigadas ${ligada})
      endif()
    endforeach()

    # Its files: everything under its folder except the folders of the
    # libraries below it.
    file(GLOB_RECURSE arquivos CONFIGURE_DEPENDS
      ${pasta_${biblioteca}}/*.cpp ${pasta_${biblioteca}}/*.h)
    set(abaixo "")
    foreach(outra IN LISTS bibliotecas)
      string(FIND "${pasta_${outra}}/" "${pasta_${biblioteca}}/" posicao)
      if(NOT outra STREQUAL biblioteca AND posicao EQUAL 0)
        list(APPEND abaixo "${pasta_${outra}}/")
      endif()
    endforeach()
    set(proprios "")
    foreach(arquivo IN LISTS arquivos)
      set(deOutra FALSE)
      foreach(pastaAbaixo IN LISTS abaixo)
        string(FIND "${arquivo}" "${pastaAbaixo}" posicao)
        if(posicao EQUAL 0)
          set(deOutra TRUE)
        endif()
      endforeach()
      if(NOT deOutra)
        list(APPEND proprios ${arquivo})
      endif()
    endforeach()
    set(arquivos ${proprios})

    set(soAviso FALSE)
    if(biblioteca IN_LIST arg_SO_AVISO)
      set(soAviso TRUE)
    endif()

    set(regra ${CMAKE_BINARY_DIR}/regra_inclusao/${biblioteca}.cmake)
    file(CONFIGURE OUTPUT ${regra} CONTENT [[
set(biblioteca "@biblioteca@")
set(sala "@sala@")
set(salasPermitidas "@salasPermitidas@")
set(bibliotecasLigadas "@bibliotecasLigadas@")
set(todasSalas "@todasSalas@")
set(todasBibliotecas "@todasBibliotecas@")
set(arquivos "@arquivos@")
set(soAviso @soAviso@)
]] @ONLY)
    list(APPEND regras ${regra})

    set(carimbo ${CMAKE_BINARY_DIR}/regra_inclusao/${biblioteca}.verificada)
    add_custom_command(OUTPUT ${carimbo}
      COMMAND ${CMAKE_COMMAND} -DREGRAS=${regra} -DRAIZ=${PROJECT_SOURCE_DIR}
              -DCARIMBO=${carimbo} -P ${FISCORA_VERIFICA_INCLUSAO}
      DEPENDS ${arquivos} ${regra} ${FISCORA_VERIFICA_INCLUSAO}
      COMMENT "Checking what ${biblioteca} includes against its link line"
      VERBATIM)
    add_custom_target(${biblioteca}_inclusoes DEPENDS ${carimbo})
    add_dependencies(${biblioteca} ${biblioteca}_inclusoes)
  endforeach()

  if(FISCORA_TESTES)
    string(REPLACE ";" "|" regrasTeste "${regras}")
    add_test(NAME IncludeRule.EachLibraryIncludesOnlyItsRoomAndTheRoomsItLinks
      COMMAND ${CMAKE_COMMAND} "-DREGRAS=${regrasTeste}" -DRAIZ=${PROJECT_SOURCE_DIR}
              -P ${FISCORA_VERIFICA_INCLUSAO})
  endif()
endfunction()

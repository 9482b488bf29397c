/*
 * Holds the static table that gives settings keys, per section, a label, an optional hint, the
 * kind of editor the parameters form builds, and, for choice lists, the fixed options. Escolha
 * keys become lists of those options, Empresa becomes the company list of CNPJ_PADRAO, and Cor,
 * Arquivo and Pasta become a text box with a picker button. For any other key the editor follows
 * the bound value's type. Keys missing from the table get no description, and EditorCampo then
 * falls back to the key name as label and to an editor picked by type.
 */
#include "parametros_descricoes.h"

#include "core/nomes.h"

namespace fiscora {
namespace {

using T = TipoEditor;

// A function-local static, built on the first call and kept for the rest of the run, so the
// pointers descricaoChave hands out, and that EditorCampo stores in descricao_, stay valid. Each
// entry gives section, key and label, then optionally hint, editor kind and options; entries that
// stop early keep the members' defaults. Options pair the stored integer with the text shown, and
// that integer is what a list writes back: picking "Homologação" for SEFAZ/Ambiente stores 2.
// Entradas keys are listed by their names without mailbox index, matching the base names
// EditorCampo looks them up by.
const std::vector<DescricaoChave>& descricoes() {
    static const std::vector<DescricaoChave> tabela = {
        // DB
        {"DB",
         "DBType",
         "Tipo de banco",
         "Motor do banco de dados",
         T::Escolha,
         {{0, "Firebird"}, {1, "Microsoft SQL Server"}, {2, "Oracle"}}},
        {"DB", "Database", "Banco de dados",
         "Firebird: caminho do arquivo (embutido) ou servidor:caminho; SQL Server e Oracle: a "
         "conexão do driver"},
        {"DB", "User", "Usuário"},
        {"DB", "Password", "Senha"},
        {"DB", "ID", "ID", "Mantido como está; não é usado pelos programas"},
        // Entradas (per mailbox)
        {"Entradas", "POP3Host", "Servidor", "Servidor POP3 ou IMAP; obrigatório"},
        {"Entradas", "POP3Port", "Porta"},
        {"Entradas", "POP3User", "Usuário"},
        {"Entradas", "POP3Password", "Senha"},
        {"Entradas", "SSL", "Conexão SSL"},
        {"Entradas", "TLS", "Conexão TLS"},
        {"Entradas", "DelMsg", "Excluir mensagens cujos documentos foram importados"},
        {"Entradas", "DelTodasMsg", "Excluir todas as mensagens lidas"},
        {"Entradas", "UnRead", "Ler somente mensagens não lidas (IMAP)"},
        {"Entradas", "DelArqEx", "Excluir mensagens que trouxeram XML"},
        {"Entradas", "IMAP", "Usar IMAP em vez de POP3"},
        {"Entradas", "BaixarMsg", "Baixar mensagens", "Mantido como está; não é usado"},
        {"Entradas", "MoveTo", "Pasta IMAP das mensagens tratadas"},
        {"Entradas", "MoveToN", "Pasta IMAP das mensagens sem documento fiscal"},
        {"Entradas", "ReadFrom", "Pasta IMAP a ler", "Vazio lê a INBOX"},
        {"Entradas", "DiasEmail", "Idade máxima das mensagens (dias)"},
        {"Entradas", "UsaDiasEmail", "Ignorar mensagens mais antigas que a idade máxima"},
        // Saidas
        {"Saidas", "SMTPHost", "Servidor SMTP"},
        {"Saidas", "SMTPPort", "Porta SMTP"},
        {"Saidas", "SMTPUser", "Usuário (endereço do remetente)"},
        {"Saidas", "SMTPPassword", "Senha SMTP"},
        {"Saidas", "SMTPName", "Nome do remetente", "Vazio envia como \"Fiscora\""},
        {"Saidas", "SMTPText", "Texto das mensagens", "#CRLF# marca uma quebra de linha"},
        {"Saidas", "EmailCAFile", "Arquivo de autoridades certificadoras (CA) do e-mail",
         "Para servidores de e-mail com certificado próprio; vazio usa só as do sistema",
         T::Arquivo},
        {"Saidas", "Diretorio", "Pastas processadas"},
        {"Saidas", "DelArq", "Eliminar arquivos processados",
         "Ou movê-los para a pasta de destino, quando informada"},
        {"Saidas", "DelArqEx", "Eliminar arquivos quando já existe"},
        {"Saidas", "ProcSubPastas", "Processar subpastas"},
        {"Saidas", "SSL", "SMTP com SSL"},
        {"Saidas", "TLS", "SMTP com TLS"},
        {"Saidas", "Auth", "SMTP exige autenticação"},
        // Processamento
        {"Processamento", "DirTemp", "Pasta temporária", "", T::Pasta},
        {"Processamento", "DirMove", "Pasta de destino dos arquivos processados", "", T::Pasta},
        {"Processamento", "Processar", "Processamento automático"},
        {"Processamento", "MoveNRec", "Mover arquivos não reconhecidos"},
        {"Processamento", "MoveEstru", "Manter a estrutura de subpastas ao mover"},
        {"Processamento", "DelArqNRec", "Eliminar arquivos não reconhecidos"},
        {"Processamento", "DelArqErro", "Eliminar arquivos com erro"},
        {"Processamento", "DelDirVazio", "Eliminar pastas vazias"},
        {"Processamento", "Intervalo", "Intervalo do processamento (minutos)",
         "Abaixo de 1 vale 2 minutos"},
        {"Processamento", "DiasCanc", "Dias da verificação de cancelamentos",
         "0 desliga a verificação"},
        {"Processamento", "ManifestoConfOpe", "Manifesto: confirmar a operação das notas listadas"},
        {"Processamento", "ManifestoCiencia", "Manifesto: dar ciência das notas listadas"},
        {"Processamento", "ManifestoDownload", "Manifesto: download", "Mantido como está"},
        {"Processamento", "ManifestoNFEConsDest", "Manifesto: consulta do destinatário",
         "Mantido como está"},
        {"Processamento", "ManifestoDownloadP", "Manifesto: baixar e importar o XML completo"},
        {"Processamento", "ManifestoSoDest",
         "Manifesto: aceitar somente notas destinadas à empresa"},
        {"Processamento", "ManifestoIntervalo", "Manifesto: repetir após consumo indevido (656)",
         "Acima de 0, espera o intervalo e tenta de novo"},
        {"Processamento", "ManifestoDiasNSURet", "Manifesto: dias para recuar o NSU",
         "Abaixo de 1 vale 30"},
        {"Processamento", "NProcXMLSP", "Não importar XML sem protocolo de autorização"},
        // SEFAZ
        {"SEFAZ", "Verificar", "Consultar protocolo no SEFAZ ao importar"},
        {"SEFAZ", "UF", "UF da empresa"},
        {"SEFAZ", "SCHEMA", "Pasta dos schemas", "Vazio usa as pastas schemas do programa",
         T::Pasta},
        {"SEFAZ", "Ambiente", "Ambiente", "", T::Escolha, {{1, "Produção"}, {2, "Homologação"}}},
        {"SEFAZ", "Versao", "Versão do layout da NF-e", "", T::Escolha, {{0, "3.10"}, {1, "4.00"}}},
        {"SEFAZ", "Timeout", "Tempo limite (segundos)", "Abaixo de 5 vale 5"},
        // WebServices
        {"WebServices", "CAFile", "Arquivo de autoridades certificadoras (CA)",
         "Cadeia ICP-Brasil contra a qual os servidores do SEFAZ são verificados", T::Arquivo},
        {"WebServices", "NFeConsultaProtocolo4", "Endereço: consulta de protocolo da NF-e",
         "Vazio usa o endereço da tabela interna"},
        {"WebServices", "NFeDistribuicaoDFe", "Endereço: distribuição de DF-e",
         "Vazio usa o endereço da tabela interna"},
        {"WebServices", "NFeRecepcaoEvento4", "Endereço: recepção de eventos",
         "Vazio usa o endereço da tabela interna"},
        {"WebServices", "CTeConsultaV4", "Endereço: consulta de protocolo do CT-e",
         "Vazio usa o endereço da tabela interna"},
        {"WebServices", "PortalNFe", "Endereço do Portal Nacional da NF-e",
         "Recuperação de XML por consulta; vazio usa https://www.nfe.fazenda.gov.br"},
        {"WebServices", "PortalTipoConteudo", "Portal: código tipoConteudo da consulta completa",
         "Vazio usa o código interno"},
        {"WebServices", "ConsultaCNPJ", "Endereço: consulta de CNPJ na Receita Federal",
         "Vazio usa o endereço interno"},
        {"WebServices", "ConsultaCPF", "Endereço: consulta de CPF na Receita Federal",
         "Vazio usa o endereço interno"},
        // Backup
        {"Backup", "Automatico", "Oferecer backup quando faltar o do dia"},
        {"Backup", "Diretorio", "Pasta do backup", "Vazio usa a pasta do banco de dados", T::Pasta},
        {"Backup", "FTPHost", "Servidor FTP"},
        {"Backup", "FTPPorta", "Porta FTP"},
        {"Backup", "FTPUsuario", "Usuário FTP"},
        {"Backup", "FTPSenha", "Senha FTP"},
        {"Backup", "FTPSSL", "FTP com TLS"},
        {"Backup", "FTPDiretorio", "Pasta remota"},
        {"Backup", "FTPCAFile", "Arquivo de autoridades certificadoras (CA) do FTP",
         "PEM; vazio usa as do sistema", T::Arquivo},
        {"Backup", "UltimoBkp", "Data do último backup", "dd/mm/aaaa"},
        {"Backup", "FTPControl", "Controle FTP", "Mantido como está; não é usado"},
        // Proxy
        {"Proxy", "Host", "Servidor proxy", "Vazio: sem proxy"},
        {"Proxy", "User", "Usuário"},
        {"Proxy", "Password", "Senha"},
        {"Proxy", "Port", "Porta"},
        // Exporta
        {"Exporta", "NMXML", "Nome dos arquivos XML exportados", "Esquema de nomes"},
        {"Exporta", "EXPDANFE", "Exportar o DANFE junto com o XML"},
        {"Exporta", "EXPESTRU", "Exportar em estrutura de pastas"},
        {"Exporta", "DirExpPadrao", "Pasta padrão de exportação", "", T::Pasta},
        {"Exporta", "DirExpEstru", "Estrutura de subpastas",
         "\"tipo\", \"ano\", \"mes\" e \"cnpj\" na ordem desejada, separados por \";\""},
        {"Exporta", "CNPJSaida", "Estrutura das notas de saída"},
        {"Exporta", "CNPJEntrada", "Estrutura das notas de entrada"},
        {"Exporta", "LogoMarca", "Logotipo do DANFE e do DACTE",
         "Vazio usa Report/logo.bmp do programa", T::Arquivo},
        // Opcoes
        {"Opcoes", "CORNFENV", "Cor das notas não verificadas", "", T::Cor},
        {"Opcoes", "CORNFECN", "Cor das notas canceladas", "", T::Cor},
        {"Opcoes", "CORNFEEX", "Cor das notas exportadas", "", T::Cor},
        {"Opcoes", "CORLNFGE", "Esquema de cores da faixa", "Blue, Black ou Silver"},
        {"Opcoes", "Controle", "Controle", "Mantido como está; não é usado"},
        {"Opcoes", "VERSTRUT", "Versão da estrutura do banco",
         "Gravada pela atualização da estrutura"},
        {"Opcoes", "ULTSTRUT", "Data da última atualização da estrutura",
         "dd/mm/aaaa; gravada pela atualização da estrutura"},
        {"Opcoes", "Analise", "Análise dos arquivos no processamento de pastas"},
        {"Opcoes", "DelLogs", "Eliminar logs antigos ao sair"},
        {"Opcoes", "ShowMsgManif", "Mostrar os avisos de manifestação"},
        {"Opcoes", "ShowDownXmlCons", "Mostrar a recuperação de XML"},
        {"Opcoes", "DiasDelLog", "Idade dos logs eliminados (dias)"},
        {"Opcoes", "ClassiNfe", "Regra de classificação entrada/saída da NF-e"},
        // Integracao
        {"Integracao", "ConfOpeConfRec", "Confirmar operação na conferência do recebimento",
         "Mantido como está; não é usado"},
        {"Integracao", "ConfOpeRec", "Confirmar a operação das notas com recebimento registrado"},
        // Certificados
        {"Certificados", "CNPJ_PADRAO", "Empresa padrão",
         "Empresa cujo certificado é usado quando nenhuma outra se aplica", T::Empresa},
        {"Certificados",
         "LibSSL",
         "Biblioteca de segurança",
         "",
         T::Escolha,
         {{0, "0 - Nenhuma"},
          {1, "1 - OpenSSL"},
          {2, "2 - CAPICOM"},
          {3, "3 - CAPICOM (SOAP próprio)"},
          {4, "4 - WinCrypt (TLS 1.2)"},
          {5, "5 - Personalizada"},
          {9, "9 - OpenSSL com arquivo PKCS#12 (TLS 1.2)"}}},
        {"Certificados", "PastaCertificados", "Pasta dos certificados",
         "Onde os certificados informados pelo número de série são procurados; vazio usa a "
         "pasta certificados do programa",
         T::Pasta},
        // Empresas
        {"Empresas", "CNPJ", "CNPJ"},
        {"Empresas", "Razao", "Razão social"},
    };
    // Callers get the single table by const reference and can only read it.
    return tabela;
}

}  // namespace

// Scans the table in order and matches section and key with mesmoNome, returning the first entry
// that matches both, or nullptr when none does. The section is needed: SSL, TLS and DelArqEx
// appear in both Entradas and Saidas, Diretorio in Saidas and Backup, and User and Password in DB
// and Proxy, each with its own label. A null result is an ordinary case: EditorCampo shows the key
// name, adds no tooltip and builds the editor from the bound type.
const DescricaoChave* descricaoChave(std::string_view secao, std::string_view chave) {
    for (const auto& d : descricoes()) {
        if (mesmoNome(d.secao, secao) && mesmoNome(d.chave, chave)) return &d;
    }
    return nullptr;
}

}  // namespace fiscora

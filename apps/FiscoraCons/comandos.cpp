#include "comando.h"

namespace fiscora::cons {

const std::vector<Comando>& comandos() {
    static const std::vector<Comando> tabela = {
        {"version", "", "mostra a versão do programa (quatro partes)", "", comandoVersion},
        {"init", "[--schemas PASTA]", "prepara uma pasta de instalação",
         "Cria as pastas da instalação (tmp, nsu, Report e as pastas de schemas), copia\n"
         "para NFe/schemas, CTe/schemas e MDFe/schemas os schemas oficiais que acompanham\n"
         "o programa e cria um kvoDEdA.ini com os valores padrão e o banco embutido da\n"
         "pasta como Database. Nunca sobrescreve um kvoDEdA.ini existente. Quando o\n"
         "Database configurado é um arquivo Firebird local que ainda não existe, cria o\n"
         "banco (UTF8) com o esquema inteiro.\n"
         "  --schemas PASTA  copia os *.xsd de PASTA/NFe, PASTA/CTe e PASTA/MDFe\n"
         "                   (com suas subpastas) no lugar dos que acompanham o programa.",
         comandoInit},
        {"settings get", "SEÇÃO CHAVE", "mostra um valor das configurações",
         "Mostra o valor que o programa usa depois de ler kvoDEdA.ini, já decodificado\n"
         "quando a chave é guardada codificada. Chaves numeradas pelo nome numerado\n"
         "(POP3Host0, Diretorio1, CNPJ0); chaves por empresa pelo seu nome\n"
         "(11222333000181_C).",
         comandoSettingsGet},
        {"settings set", "SEÇÃO CHAVE VALOR", "altera um valor e grava as configurações",
         "Lê kvoDEdA.ini, altera o valor e grava o arquivo inteiro; as chaves guardadas\n"
         "codificadas (senhas, e as senhas de certificado CNPJ_P) são codificadas.",
         comandoSettingsSet},
        {"settings save", "", "lê e grava de volta as configurações", "", comandoSettingsSave},
        {"settings check", "", "verifica os arquivos que o programa exige",
         "Faz a verificação de arquivos da partida. Quando falta algum, mostra a mensagem\n"
         "com o último item faltante e termina com status 1.",
         comandoSettingsCheck},
        {"db upgrade", "", "conecta e atualiza o esquema do banco de dados",
         "Conecta ao banco configurado; ao conectar, o esquema é atualizado quando este\n"
         "programa é mais novo que o esquema aplicado. Lista o que foi criado ou adicionado.",
         comandoDbUpgrade},
        {"db info", "", "mostra o banco, a versão do esquema e as contagens das tabelas", "",
         comandoDbInfo},
        {"log list", "--from DD/MM/AAAA --to DD/MM/AAAA", "lista o log de eventos de um período",
         "Uma linha por registro, campos separados por tabulação: data, hora, tipo,\n"
         "nota E/S, entidade, número, série, emissão, chave, mensagem, arquivo.",
         comandoLogList},
        {"log purge", "", "remove os registros antigos do log, como ao fechar o programa",
         "Com Opcoes/DelLogs ligado, remove os registros com data até hoje menos\n"
         "Opcoes/DiasDelLog dias, exceto as exclusões feitas por usuários (tipo E).",
         comandoLogPurge},
        {"process", "[PASTA...]", "processa as pastas configuradas (ou as pastas dadas)",
         "Percorre as pastas (Saidas/Diretorio, Diretorio1, ... quando nenhuma é dada),\n"
         "descompacta os arquivos compactados, oferece cada XML aos importadores e move\n"
         "ou exclui os arquivos como as configurações mandam. Mostra o diário e um\n"
         "resumo. Ctrl+C interrompe antes do próximo arquivo. Termina com 1 quando foi\n"
         "interrompido ou algum arquivo falhou.",
         comandoProcess},
        {"import", "ARQUIVO...", "oferece arquivos XML aos importadores",
         "Cada arquivo é oferecido aos importadores na ordem fixa (NF-e, CT-e,\n"
         "cancelamentos, CC-e); os arquivos ficam onde estão. Termina com 1 quando\n"
         "algum arquivo não foi reconhecido ou falhou.",
         comandoImport},
        {"consulta", "CHAVE [--cnpj CNPJ]", "consulta a situação de uma NF-e ou CT-e no SEFAZ",
         "Consulta o protocolo da chave (NF-e, modelo 55; CT-e, modelos 57 e 67) no\n"
         "serviço do SEFAZ que a atende, com o certificado da empresa --cnpj (ou o da\n"
         "empresa padrão, Certificados/CNPJ_PADRAO). Mostra cStat, xMotivo e o número\n"
         "do protocolo. Nada é gravado. Termina com 0 quando a consulta foi respondida.",
         comandoConsulta},
        {"certificados", "", "lista os certificados digitais das empresas próprias",
         "Uma entrada por empresa da seção Empresas: o certificado configurado (arquivo\n"
         "ou número de série), a validade configurada e o que o próprio certificado\n"
         "diz (CNPJ, série, validade). Senhas nunca são mostradas.",
         comandoCertificados},
        {"distribuicao", "[--cnpj CNPJ] [--ultimos-3-meses | --nsu N]",
         "consulta no SEFAZ as notas destinadas às empresas",
         "Consulta a distribuição de documentos por NSU de uma empresa (--cnpj) ou de\n"
         "cada empresa própria com certificado, a partir do último NSU guardado em\n"
         "nsu/CNPJ.nsu, grava as notas na tabela de manifesto e processa os XML baixados.\n"
         "Quando o SEFAZ respondeu que não havia mais documentos (ou recusou por consumo\n"
         "indevido), a empresa só é consultada de novo uma hora depois: nada é enviado e\n"
         "o programa diz até quando.\n"
         "  --ultimos-3-meses  recomeça do NSU 0 (o que o SEFAZ guarda dos últimos 3 meses)\n"
         "  --nsu N            consulta somente o documento de NSU N\n"
         "Termina com 0 quando todas as empresas foram consultadas sem erro.",
         comandoDistribuicao},
        {"manifesta", "CODIGO CHAVE... [--justificativa TEXTO] [--cnpj CNPJ]",
         "envia a manifestação do destinatário de notas",
         "CODIGO: 1 ou confirmacao, 2 ou desconhecimento, 3 ou nao-realizada (exige\n"
         "--justificativa de 15 a 255 caracteres), 4 ou ciencia. A empresa que manifesta\n"
         "é a destinatária da nota (tabela de manifesto ou notas de entrada), a empresa\n"
         "padrão (Certificados/CNPJ_PADRAO) para uma chave que não está no banco, ou\n"
         "--cnpj. Um evento registrado passa também à nota de entrada da chave. Mostra\n"
         "cStat e xMotivo de cada chave; termina com 0 quando todos os eventos foram\n"
         "registrados (135, 136 ou 573).",
         comandoManifesta},
        {"ciclo", "", "executa um ciclo da tarefa automática (para cron ou timer do systemd)",
         "Na ordem: o processamento das pastas (quando Processar está ligado), os XML\n"
         "deixados na pasta de downloads, a consulta de notas destinadas de cada empresa\n"
         "com certificado (com a verificação de eventos, a ciência e a confirmação que as\n"
         "configurações pedem e o processamento dos XML baixados), a verificação de\n"
         "cancelamentos (DiasCanc) e a integração com o ERP (tabela SNFETNMQLV). Uma\n"
         "empresa que ainda deve esperar a hora do SEFAZ é pulada, com registro no log.\n"
         "Ctrl+C ou SIGTERM interrompe no próximo arquivo, lote ou pedido. Termina com 0\n"
         "somente quando todas as etapas fizeram seu trabalho (interrompido: 1).",
         comandoCiclo},
        {"danfe", "--xml ARQUIVO --saida ARQUIVO.pdf | CHAVE... --pasta PASTA",
         "grava o DANFE (PDF) de um arquivo de NF-e ou de notas guardadas",
         "Com --xml, desenha o DANFE de qualquer arquivo de NF-e, sem banco de dados.\n"
         "Com chaves, grava em PASTA/CHAVE.pdf o DANFE de cada nota guardada: o PDF\n"
         "guardado com a nota, sem alteração, ou o DANFE desenhado do XML guardado.\n"
         "Termina com 1 quando alguma nota não foi encontrada ou falhou.",
         comandoDanfe},
        {"dacte", "--xml ARQUIVO --saida ARQUIVO.pdf | CHAVE... --pasta PASTA",
         "grava o DACTE (PDF) de um arquivo de CT-e ou de CT-e guardados",
         "Com --xml, desenha o DACTE de qualquer arquivo de CT-e, sem banco de dados.\n"
         "Com chaves, grava em PASTA/CHAVE.pdf o DACTE de cada CT-e guardado: o PDF\n"
         "guardado com o CT-e, sem alteração, ou o DACTE desenhado do XML guardado.\n"
         "Termina com 1 quando algum CT-e não foi encontrado ou falhou.",
         comandoDacte},
        {"exporta",
         "--loja entrada|saida|cte --de DD/MM/AAAA --ate DD/MM/AAAA [--tipos LISTA] [--pdf] "
         "[--zip ARQUIVO | --pasta PASTA]",
         "exporta os arquivos guardados dos documentos de um período",
         "Grava os arquivos dos documentos da loja emitidos no período, nomeados e\n"
         "arquivados em subpastas como a seção Exporta manda (NMXML, EXPESTRU,\n"
         "DirExpEstru), na PASTA (padrão: Exporta/DirExpPadrao) ou num só arquivo\n"
         "compactado .zip ou .7z (RAR não: nenhuma biblioteca livre o grava), e marca\n"
         "os documentos exportados.\n"
         "  --tipos LISTA  separados por vírgula: nfe, cte, cce, canc, todos (padrão: nfe,\n"
         "                 ou cte na loja cte, que só exporta CT-e)\n"
         "  --pdf          grava também o DANFE ou DACTE de cada NF-e ou CT-e\n"
         "Termina com 1 quando algum documento não foi exportado.",
         comandoExporta},
        {"email receber", "[--conta USUARIO] [--inicio N]",
         "lê as caixas de e-mail configuradas e importa os XML anexados",
         "Lê cada caixa da seção Entradas (POP3 ou IMAP, com TLS verificando o\n"
         "servidor), guarda os anexos XML (e os XML dos zip, rar e 7z) na pasta\n"
         "temporária, oferece cada um aos importadores e exclui ou move as mensagens\n"
         "como a caixa manda, só depois de gravado o que ela entregou.\n"
         "  --conta USUARIO  só a caixa deste usuário (padrão: todas)\n"
         "  --inicio N       começa pela mensagem N\n"
         "Ctrl+C interrompe depois da mensagem atual. Termina com 1 quando foi\n"
         "interrompido ou algo falhou.",
         comandoEmailReceber},
        {"email enviar",
         "--para ENDERECO... (CHAVE... [--pdf] [--compacta] | --arquivo ARQUIVO...)",
         "envia por e-mail os XML guardados das chaves, ou arquivos",
         "Uma mensagem pelo SMTP da seção Saidas, com os XML guardados das chaves\n"
         "de acesso (de uma só loja: entrada, saída ou CT-e), com os nomes da seção\n"
         "Exporta, ou os arquivos dados, anexados. --para pode repetir-se; um\n"
         "endereço pode trazer vários separados por ';' ou ','.\n"
         "  --pdf       anexa também o DANFE ou DACTE de cada documento\n"
         "  --compacta  junta os arquivos num só Fiscora.zip\n"
         "Termina com 0 quando o servidor aceitou a mensagem.",
         comandoEmailEnviar},
        {"backup", "[--arquivo ARQUIVO] [--verifica] [--ftp] [--email ENDERECO]",
         "copia o banco de dados com a ferramenta do próprio banco (gbak, osql, exp)",
         "Grava o backup em ARQUIVO (padrão: Backup/Diretorio, ou a pasta do banco,\n"
         "+ fiscora_AAAAMMDD.bkp de hoje). O arquivo anterior só é substituído quando a\n"
         "ferramenta terminou bem; então Backup/UltimoBkp recebe a data de hoje.\n"
         "  --verifica        restaura o backup num banco temporário e compara o número\n"
         "                    de registros de cada tabela (Firebird)\n"
         "  --ftp             envia o backup ao servidor FTP da seção Backup\n"
         "  --email ENDERECO  envia o backup compactado (.zip) pelo SMTP da seção Saidas\n"
         "Termina com 0 somente quando o backup (e cada envio pedido) deu certo.",
         comandoBackup},
    };
    return tabela;
}

}  // namespace fiscora::cons

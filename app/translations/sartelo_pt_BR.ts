<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pt_BR">
<context>
    <name>CommandLine</name>
    <message>
        <source>Sartelo: unknown option &apos;%1&apos;</source>
        <translation>Sartelo: opção desconhecida &apos;%1&apos;</translation>
    </message>
    <message>
        <source>Sartelo: unexpected argument &apos;%1&apos;</source>
        <translation>Sartelo: argumento inesperado &apos;%1&apos;</translation>
    </message>
    <message>
        <source>Sartelo: option &apos;%1&apos; needs a value</source>
        <translation>Sartelo: a opção &apos;%1&apos; precisa de um valor</translation>
    </message>
    <message>
        <source>Usage: Sartelo [--wall]
Shows the service orders in the workshop&apos;s yard.
  --wall     fill the whole screen, for a wall screen: the board scales
             to it and the screen saver stays off while it runs
  --overdue  mark the late cars: open or awaiting approval, and promised
             for a day before today; the legend counts them
  -h, --help show this help
  --version  show the program&apos;s version
</source>
        <translation>Uso: Sartelo [--wall]
Mostra as ordens de serviço no pátio da oficina.
  --wall     ocupa a tela inteira, para uma tela de parede: o painel se ajusta
             a ela e a proteção de tela fica desligada enquanto ele roda
  --overdue  marca os carros atrasados: em aberto ou aguardando aprovação, e
             prometidos para antes de hoje; a legenda os conta
  -h, --help mostra esta ajuda
  --version  mostra a versão do programa
</translation>
    </message>
    <message>
        <source>Sartelo: no display to open: DISPLAY is not set</source>
        <translation>Sartelo: não há tela para abrir: DISPLAY não está definido</translation>
    </message>
    <message>
        <source>Sartelo: cannot open the display &apos;%1&apos; (DISPLAY)</source>
        <translation>Sartelo: não foi possível abrir a tela &apos;%1&apos; (DISPLAY)</translation>
    </message>
</context>
<context>
    <name>DatabaseError</name>
    <message>
        <source>Connection error</source>
        <translation>Erro de conexão</translation>
    </message>
    <message>
        <source>Query error</source>
        <translation>Erro na consulta</translation>
    </message>
    <message>
        <source>Field error</source>
        <translation>Erro de campo</translation>
    </message>
    <message>
        <source>Database error</source>
        <translation>Erro do banco de dados</translation>
    </message>
    <message>
        <source>The server did not answer within %1 seconds.</source>
        <translation>O servidor não respondeu em %1 segundos.</translation>
    </message>
    <message>
        <source>The board&apos;s fetch of the orders went wrong and was given up: it was to move from the phase %1 to %2. The next refresh connects anew.</source>
        <translation>A leitura das ordens pelo quadro falhou e foi abandonada: ia passar da fase %1 para %2. A próxima atualização conecta de novo.</translation>
    </message>
    <message>
        <source>The database reported an error without a message or an error number.</source>
        <translation>O banco de dados informou um erro sem mensagem nem número de erro.</translation>
    </message>
    <message>
        <source>The database reported error %1 without a message.</source>
        <translation>O banco de dados informou o erro %1 sem mensagem.</translation>
    </message>
    <message>
        <source>The client library refused a connection option (%1)</source>
        <translation>A biblioteca cliente recusou uma opção de conexão (%1)</translation>
    </message>
    <message>
        <source>Out of memory for a new connection</source>
        <translation>Sem memória para uma nova conexão</translation>
    </message>
    <message>
        <source>The statement returned no result set</source>
        <translation>A consulta não retornou um conjunto de resultados</translation>
    </message>
    <message>
        <source>Out of memory while reading the orders.</source>
        <translation>Sem memória ao ler as ordens.</translation>
    </message>
    <message>
        <source>Field &apos;%1&apos; not found: the result has no column &apos;%2&apos;</source>
        <translation>Campo &apos;%1&apos; não encontrado: o resultado não tem a coluna &apos;%2&apos;</translation>
    </message>
    <message>
        <source>Field &apos;%1&apos;: column &apos;%2&apos; is of an incompatible type (%3)</source>
        <translation>Campo &apos;%1&apos;: a coluna &apos;%2&apos; é de um tipo incompatível (%3)</translation>
    </message>
    <message>
        <source>an integer type</source>
        <translation>um tipo inteiro</translation>
    </message>
    <message>
        <source>a character type</source>
        <translation>um tipo de texto</translation>
    </message>
    <message>
        <source>DATE, DATETIME or TIMESTAMP</source>
        <translation>DATE, DATETIME ou TIMESTAMP</translation>
    </message>
    <message>
        <source>DOUBLE, FLOAT or DECIMAL</source>
        <translation>DOUBLE, FLOAT ou DECIMAL</translation>
    </message>
    <message>
        <source>expected %1, got %2</source>
        <translation>esperado %1, recebido %2</translation>
    </message>
    <message>
        <source>The board&apos;s previous statement is still running on the server, which sets it no time limit. The board sends no other until it has ended.</source>
        <translation>A consulta anterior do quadro ainda está em execução no servidor, que não lhe impõe limite de tempo. O quadro não envia outra até que ela termine.</translation>
    </message>
    <message>
        <source>Warning: the server %1 did not take the board&apos;s statement time limit of %2 seconds. A statement that the board gives up on may go on running there.</source>
        <translation>Aviso: o servidor %1 não aceitou o limite de tempo de %2 segundos para as consultas do quadro. Uma consulta que o quadro abandonar pode continuar em execução nele.</translation>
    </message>
</context>
<context>
    <name>ErrorLog</name>
    <message>
        <source>The refresh succeeded again.</source>
        <translation>A atualização voltou a funcionar.</translation>
    </message>
</context>
<context>
    <name>Startup</name>
    <message>
        <source>Error: </source>
        <translation>Erro: </translation>
    </message>
    <message>
        <source>Server %1, port %2, user %3, database %4.</source>
        <translation>Servidor %1, porta %2, usuário %3, banco de dados %4.</translation>
    </message>
    <message>
        <source>Local socket %1, user %2, database %3.</source>
        <translation>Socket local %1, usuário %2, banco de dados %3.</translation>
    </message>
    <message>
        <source>No option file was read; looked for %1.</source>
        <translation>Nenhum arquivo de opções foi lido; procurados: %1.</translation>
    </message>
    <message>
        <source>%1 (read up to line %2)</source>
        <translation>%1 (lido até a linha %2)</translation>
    </message>
    <message>
        <source>Option files read, groups %1: %2.</source>
        <translation>Arquivos de opções lidos, grupos %1: %2.</translation>
    </message>
    <message>
        <source>The option file %1 holds the board&apos;s password and other accounts may read it: chmod 600 %1</source>
        <translation>O arquivo de opções %1 contém a senha do painel e outras contas podem lê-lo: chmod 600 %1</translation>
    </message>
    <message>
        <source>%1 begins with a byte-order mark, and the client library read none of it: save it as UTF-8 without BOM, or as ANSI.</source>
        <translation>%1 começa com uma marca de ordem de bytes (BOM), e a biblioteca cliente não leu nada dele: salve-o como UTF-8 sem BOM, ou como ANSI.</translation>
    </message>
    <message>
        <source>%1 is saved as Unicode (UTF-16), and the client library read none of it: save it as UTF-8 without BOM, or as ANSI.</source>
        <translation>%1 está salvo como Unicode (UTF-16), e a biblioteca cliente não leu nada dele: salve-o como UTF-8 sem BOM, ou como ANSI.</translation>
    </message>
    <message>
        <source>%1: the client library stopped at line %2, a group header without its &quot;]&quot;: end it with &quot;]&quot; and save the file.</source>
        <translation>%1: a biblioteca cliente parou na linha %2, um cabeçalho de grupo sem o seu &quot;]&quot;: termine-o com &quot;]&quot; e salve o arquivo.</translation>
    </message>
    <message>
        <source>%1: the client library stopped at line %2, an option before any group: put a group such as [sartelo] above it and save the file.</source>
        <translation>%1: a biblioteca cliente parou na linha %2, uma opção antes de qualquer grupo: ponha um grupo como [sartelo] acima dela e salve o arquivo.</translation>
    </message>
    <message>
        <source>… (%1 in all)</source>
        <translation>… (%1 ao todo)</translation>
    </message>
    <message>
        <source>(none)</source>
        <translation>(nenhum)</translation>
    </message>
    <message>
        <source>Servers %1, in this order; user %2, database %3.</source>
        <translation>Servidores %1, nesta ordem; usuário %2, banco de dados %3.</translation>
    </message>
    <message>
        <source>The option file %1 holds the board&apos;s password and other accounts may read it: icacls &quot;%1&quot; /inheritance:r /grant:r SYSTEM:F Administrators:F %2:R</source>
        <translation>O arquivo de opções %1 contém a senha do painel e outras contas podem lê-lo: icacls &quot;%1&quot; /inheritance:r /grant:r SYSTEM:F Administrators:F %2:R</translation>
    </message>
</context>
<context>
    <name>TSlotButton</name>
    <message>
        <source>%1, late</source>
        <translation>%1, atrasado</translation>
    </message>
</context>
</TS>

<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it" sourcelanguage="en_US">
<context>
    <name>InternalTranslations</name>
    <message>
        <source>ERROR</source>
        <translation>Errore</translation>
    </message>
    <message>
        <source>RESOURCE_FILE_NOT_FOUND_TEXT</source>
        <translation>File delle risorse non trovato. Provare a reinstallare l'applicazione.</translation>
    </message>
    <message>
        <source>NO_LANGUAGE_FILE_LOADED</source>
        <translation>File di lingua non caricato</translation>
    </message>
</context>
</TS>

<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!--
  Qt's own strings in the file choosers that Qt's Spanish catalogue words
  otherwise than Sonaris does: Qt says "fichero" where Sonaris, as most
  Spanish software, says "archivo". Compiled with lrelease into a resource of
  the program and installed over Qt's Spanish catalogue when Spanish is
  chosen, so that the rest of Qt's Spanish strings stay Qt's. In Sonaris's
  impersonal style: no "usted".
-->
<TS version="2.1" language="es_ES" sourcelanguage="en">
    <context>
        <name>QFileDialog</name>
        <message>
            <source>File &amp;name:</source>
            <translation>&amp;Nombre de archivo:</translation>
        </message>
        <message>
            <source>Files of type:</source>
            <translation>Archivos de tipo:</translation>
        </message>
        <message>
            <source>All Files (*)</source>
            <translation>Todos los archivos (*)</translation>
        </message>
        <message>
            <source>%1 already exists.
Do you want to replace it?</source>
            <translation>El archivo %1 ya existe.
¿Reemplazarlo?</translation>
        </message>
        <message>
            <source>%1
File not found.
Please verify the correct file name was given.</source>
            <translation>%1
Archivo no encontrado.
Comprobar que el nombre del archivo sea correcto.</translation>
        </message>
    </context>
    <context>
        <name>QFileSystemModel</name>
        <message>
            <source>Invalid filename</source>
            <translation>Nombre de archivo no válido</translation>
        </message>
    </context>
</TS>

// The vocabulary of the merge fields: each table's prefix, stored table, record-kind label
// and fields; the fields whose column is not the word after the prefix ("name=column"), the
// looked-up ones ("name=Aux.column@key column") and the computed ones.

#include "DDoc.h"

// Each entry gives, in order, the prefix, the stored table, the label, the complete field list,
// the renamed columns, the looked-up fields, the computed fields and a last list that names some
// of the fields again, such as CliCodPob. A field missing from the middle three lists is read from
// the column named after its prefix: CliFax is column Fax of cliente. A new field therefore goes
// into the fourth list first, and into one of the others only when that rule does not fit. Empty
// strings must stay in place, since position alone tells the lists apart.
const std::vector<TablaDDoc> &TablasDDoc()
{
    // In Cli, CliCodPob=Poblacion reads the code in that column, while
    // CliPoblacion=Pob.Poblacion@Poblacion uses the same code as key to fetch the name through the
    // Pob entry. The word before the dot is thus a prefix from this table, not a stored table
    // name. Several prefixes can share one table, as Cli, Prp, Hab, Oca and Ben do with cliente.
    // Prefixes also overlap: SinConNom belongs to Sin and SinConNota to SinCon, so the leading
    // letters alone do not identify the entry. Adjacent literals are joined without a separator,
    // so the comma at a line's end must stay or two names would merge.
    static const std::vector<TablaDDoc> t = {
        {"Cli", "cliente", "Cliente - Tomador",
         "CliCodigo,CliApellidos,CliNombre,CliApeNom,CliNif,CliVia,CliDireccion,CliPostal,"
         "CliCodPob,CliCodPrv,CliCodPrf,CliTelefono1,CliTelefono2,CliFax,CliMovil,CliFecNac,"
         "CliFecPer,CliTipPer,CliEstado,CliSexo,CliNota,CliFecha,CliCorVia,CliCorDir,CliCorPos,"
         "CliCorCodPob,CliCorCodPrv,CliPeso,CliTalla,CliZurdo,CliFumador,CliCodPag,CliCodSub,"
         "CliPersona,CliPoblacion,CliProvincia,CliProfesion,CliPago,CliCorPob,CliCorPrv,CliNomApe,"
         "CliEmail,CliIDIdioma,CliPublicidad,CliFelicitacion,CliPerFisJur,CliIDPais,"
         "CliIDNacionalidad,CliIDTipo,CliIDCorreoPais,CliMarca,ClilPai,ClilCorPai,ClilNac,ClilIdi,"
         "CliTipo,ClilSub,CliEdad,CliAntiguedad",
         "CliApeNom=Cliente,CliCodPob=Poblacion,CliCodPrv=Provincia,CliCodPrf=Profesion,CliFecNac="
         "FechaNac,CliFecPer=FechaCar,CliTipPer=TipoCarnet,CliNota=Observaciones,CliCorVia="
         "ViaCorreo,CliCorDir=DirCorreo,CliCorPos=PosCorreo,CliCorCodPob=PobCorreo,CliCorCodPrv="
         "PrvCorreo,CliCodPag=Pago,CliCodSub=Agente",
         "CliPoblacion=Pob.Poblacion@Poblacion,CliProvincia=Prv.Provincia@Provincia,CliProfesion="
         "Prf.Profesion@Profesion,CliPago=Pag.Forma@Pago,CliCorPob=Pob.Poblacion@PobCorreo,"
         "CliCorPrv=Prv.Provincia@PrvCorreo,ClilPai=Pai.Pais@IDPais,ClilCorPai=Pai.Pais@"
         "IDCorreoPais,ClilNac=Pai.Pais@IDNacionalidad,ClilIdi=Idi.Idioma@IDIdioma,ClilSub=CliSub."
         "Subagente@Agente",
         "CliNomApe,CliTipo,CliEdad,CliAntiguedad",
         "CliCodPob,CliCodPrv,CliCodPrf,CliCorCodPob,CliCorCodPrv,CliCodPag"},
        {"Pol", "poliza", "Propuesta y póliza",
         "PolCodigo,PolCodCia,PolProducto,PolPoliza,PolClase,PolCertificado,PolCodSub,PolCodCob,"
         "PolCobCia,PolCobBan,PolCodPro,PolForPag,PolCodMot,PolFecAlta,PolFecPro,PolHorAlta,"
         "PolFecBaja,PolVtoPoliza,PolSit,PolCobVia,PolCobDir,PolCobPos,PolCobCodPob,PolCobCobPrv,"
         "PolCodTom,PolCodConHab,PolCodConOca,PolCodBen,PolNota,PolFecFac,PolNotGar,PolNotPri,"
         "PolFecFlo,PolCobPob,PolCobPrv,PolMotivo,PolIDClienteMandato,PolInspector,PolIDPaisCobro,"
         "PolPaisCobro,PolIDPatrimonio",
         "PolCodCia=Compania,PolProducto=Ramo,PolCodSub=SubAgente,PolCodCob=Cobrador,PolCodPro="
         "Proveedor,PolForPag=ForPago,PolCodMot=Motivo,PolCobVia=ViaCobro,PolCobDir=DirCobro,"
         "PolCobPos=PosCobro,PolCobCodPob=PobCobro,PolCobCobPrv=PrvCobro,PolCodTom=Tomador,"
         "PolCodConHab=ConHab,PolCodConOca=ConOca,PolCodBen=Beneficiario,PolFecFac=FecCargo,"
         "PolNotGar=NotaGar,PolNotPri=NotaPri",
         "PolCobPob=Pob.Poblacion@PobCobro,PolCobPrv=Prv.Provincia@PrvCobro,PolMotivo=MotAnu."
         "Motivo@Motivo,PolPaisCobro=Pai.Pais@IDPaisCobro",
         "", "PolCobCodPob,PolCobCobPrv,PolIDPaisCobro,PolIDPatrimonio"},
        {"Cia", "compania", "Compañía",
         "CiaCodigo,CiaCodDgs,CiaNombre,CiaCif,CiaVia,CiaDireccion,CiaPostal,CiaCodPob,CiaCodPrv,"
         "CiaTelefono1,CiaTelefono2,CiaFax,CiaEmail,CiaCenVia,CiaCenDir,CiaCenPos,CiaCenCodPob,"
         "CiaCenCodPrv,CiaCenTl1,CiaCenTl2,CiaCenFax,CiaCenEma,CiaNota,CiaLogo,CiaCodPag,"
         "CiaAgencia,CiaFecCon,CiaCodPerA,CiaCodPerD,CiaLiqDia,CiaPoblacion,CiaProvincia,CiaCenPob,"
         "CiaCenPrv,CiaPago,CiaMarca,CiaMovil,CiaIDPais,CiaIDPaisSocial,CiaFecha,CiaPais,"
         "CiaPaisCentral,CiaRetencion",
         "CiaNombre=Compania,CiaCodPob=Poblacion,CiaCodPrv=Provincia,CiaCenVia=ViaSocial,CiaCenDir="
         "DirSocial,CiaCenPos=PosSocial,CiaCenCodPob=PobSocial,CiaCenCodPrv=PrvSocial,CiaCenTl1="
         "Tlf1Social,CiaCenTl2=Tlf2Social,CiaCenFax=FaxSocial,CiaCenEma=EmaSocial,CiaCodPag=Pago,"
         "CiaCodPerA=PeritoA,CiaCodPerD=PeritoD",
         "CiaPoblacion=Pob.Poblacion@Poblacion,CiaProvincia=Prv.Provincia@Provincia,CiaCenPob=Pob."
         "Poblacion@PobSocial,CiaCenPrv=Prv.Provincia@PrvSocial,CiaPago=Pag.Forma@Pago,CiaPais=Pai."
         "Pais@IDPais,CiaPaisCentral=Pai.Pais@IDPaisSocial",
         "",
         "CiaCodPob,CiaCodPrv,CiaCenCodPob,CiaCenCodPrv,CiaLogo,CiaCodPag,CiaCodPerA,CiaCodPerD,"
         "CiaIDPais,CiaIDPaisSocial"},
        {"Sub", "subagent", "SubAgente o Cobrador",
         "SubCodigo,SubFecha,SubApeNom,SubApellidos,SubNombre,SubNif,SubVia,SubDireccion,SubPostal,"
         "SubCodPob,SubCodPrv,SubTelefono1,SubFax,SubMovil,SubEmail,SubNota,SubFoto,SubRet,"
         "SubEntidad,SubSucursal,SubControl,SubBanNif,SubCorVia,SubCorDir,SubCorPos,SubCorCodPob,"
         "SubCorCodPrv,SubGruCom,SubCodPag,SubPersona,SubNomApe,SubBanco,SubPoblacion,SubProvincia,"
         "SubCorPob,SubCorPrv,SubNC,SubPag,SubCuenta,SubTitular,SubFechaBaja,SubPdc,SubIDPais,"
         "SubIDCorreoPais,SubMarca,SubPais,SubCorPais,SubComision,SubComisionPro,SubComisionCar,"
         "SubTipoComision",
         "SubApeNom=Subagente,SubCodPob=Poblacion,SubCodPrv=Provincia,SubTelefono1=Telefono,"
         "SubBanNif=NifTitular,SubCorVia=ViaCorreo,SubCorDir=DirCorreo,SubCorPos=PosCorreo,"
         "SubCorCodPob=PobCorreo,SubCorCodPrv=PrvCorreo,SubCodPag=Pago",
         "SubBanco=Ban.Nombre@Entidad,SubPoblacion=Pob.Poblacion@Poblacion,SubProvincia=Prv."
         "Provincia@Provincia,SubCorPob=Pob.Poblacion@PobCorreo,SubCorPrv=Prv.Provincia@PrvCorreo,"
         "SubPag=Pag.Forma@Pago,SubPais=Pai.Pais@IDPais,SubCorPais=Pai.Pais@IDCorreoPais",
         "SubNomApe,SubNC,SubTipoComision",
         "SubCodPob,SubCodPrv,SubFoto,SubCorCodPob,SubCorCodPrv,SubCodPag,SubIDPais,"
         "SubIDCorreoPais,SubComision"},
        {"Cob", "subagent", "Cobrador",
         "CobCodigo,CobFecha,CobApeNom,CobApellidos,CobNombre,CobNif,CobVia,CobDireccion,CobPostal,"
         "CobCodPob,CobCodPrv,CobTelefono,CobFax,CobMovil,CobEmail,CobNota,CobFoto,CobRet,"
         "CobEntidad,CobSucursal,CobControl,CobBanNif,CobCorVia,CobCorDir,CobCorPos,CobCorCodPob,"
         "CobCorCodPrv,CobGruCom,CobCodPag,CobPersona,CobNomApe,CobBanco,CobPoblacion,CobProvincia,"
         "CobCorPoblacion,CobCorProvincia,CobNC,CobPago,CobCuenta,CobEstado,CobFechaBaja,CobPdc,"
         "CobTitular,CobIDPais,CobIDCorreoPais,CobMarca,CobPas,CobCorPais",
         "CobApeNom=Subagente,CobCodPob=Poblacion,CobCodPrv=Provincia,CobBanNif=NifTitular,"
         "CobCorVia=ViaCorreo,CobCorDir=DirCorreo,CobCorPos=PosCorreo,CobCorCodPob=PobCorreo,"
         "CobCorCodPrv=PrvCorreo,CobCodPag=Pago",
         "CobBanco=Ban.Nombre@Entidad,CobPoblacion=Pob.Poblacion@Poblacion,CobProvincia=Prv."
         "Provincia@Provincia,CobCorPoblacion=Pob.Poblacion@PobCorreo,CobCorProvincia=Prv."
         "Provincia@PrvCorreo,CobPago=Pag.Forma@Pago,CobPas=Pai.Pais@IDPais,CobCorPais=Pai.Pais@"
         "IDCorreoPais",
         "CobNomApe,CobNC",
         "CobCodPob,CobCodPrv,CobFoto,CobCorCodPob,CobCorCodPrv,CobCodPag,CobIDPais,"
         "CobIDCorreoPais"},
        {"Pro", "proveedo", "Proveedor",
         "ProCodigo,ProApeNom,ProApellidos,ProNombre,ProNif,ProVia,ProDireccion,ProPostal,"
         "ProCodPob,ProCodPrv,ProTelefono1,ProTelefono2,ProFax,ProEmail,ProFecCon,ProNota,"
         "ProAgencia,ProPersona,ProCodPag,ProNomApe,ProPoblacion,ProProvincia,ProPag,ProRetencion,"
         "ProFecha,ProMarca,ProMovil,ProIDPais,ProPais",
         "ProApeNom=Proveedor,ProCodPob=Poblacion,ProCodPrv=Provincia,ProCodPag=Pago",
         "ProPoblacion=Pob.Poblacion@Poblacion,ProProvincia=Prv.Provincia@Provincia,ProPag=Pag."
         "Forma@Pago,ProPais=Pai.Pais@IDPais",
         "ProNomApe", "ProCodPob,ProCodPrv,ProCodPag,ProIDPais"},
        {"Per", "perito", "Perito",
         "PerCodigo,PerFecha,PerPerito,PerApellidos,PerNombre,PerNif,PerVia,PerDireccion,PerPostal,"
         "PerCodPob,PerCodPrv,PerTelefono1,PerTelefono2,PerFax,PerMovil,PerEmail,PerNota,PerFoto,"
         "PerPersona,PerCodPag,PerPoblacion,PerProvincia,PerNomApe,PerIDPais,PerMarca,PerPais",
         "PerCodPob=Poblacion,PerCodPrv=Provincia,PerCodPag=Pago",
         "PerPoblacion=Pob.Poblacion@Poblacion,PerProvincia=Prv.Provincia@Provincia,PerPais=Pai."
         "Pais@IDPais",
         "PerNomApe", "PerCodPob,PerCodPrv,PerFoto,PerCodPag,PerIDPais"},
        {"Prd", "Ramo", "Producto",
         "PrdCodigo,PrdCodCia,PrdCodPrdCia,PrdCodRam,PrdTipo,PrdNombre,PrdPriNetTot,PrdRamo,"
         "PrdEstado,PrdNota",
         "PrdCodCia=Compania,PrdCodPrdCia=CodRCia,PrdCodRam=Grupo,PrdNombre=Ramo,PrdPriNetTot=PNT",
         "PrdRamo=Ram.Grupo@Grupo", "", ""},
        {"Rec", "Recibo", "Recibo",
         "RecCodigo,RecPropuesta,RecCodCia,RecCodPro,RecRecCia,RecCodTom,RecSubAgente,RecCobrador,"
         "RecAntiguo,RecProducto,RecEfecto,RecVto,RecPrima,RecBonifica,RecImpuesto,RecConsorcio,"
         "RecRecExt,RecTotal,RecCodMot,RecForPag,RecPorA,RecComA,RecRetA,RecIRA,RecSitA,RecFecSitA,"
         "RecPorS,RecComS,RecRetS,RecIRS,RecSitS,RecFecSitS,RecPorC,RecComC,RecRetC,RecIRC,RecSitC,"
         "RecFecSitC,RecFecFac,RecBon,RecTipRec,RecCA,RecCS,RecCobBan,RecCobCia,RecEntrega,"
         "RecAnticipo,RecCobrado,RecFecA,RecFecS,RecFecC,RecPrimaE,RecBonificaE,RecImpuestoE,"
         "RecConsorcioE,RecRecExtE,RecTotalE,RecComAE,RecIRAE,RecCNetAE,RecLiqAE,RecComSE,RecIRSE,"
         "RecCNetSE,RecLiqSE,RecComCE,RecIRCE,RecCNetCE,RecLiqCE,RecEntregaE,RecAnticipoE,"
         "RecCobradoE,RecLiqA,RecLiqS,RecLiqC,RecCNetA,RecCNetS,RecCNetC,RecSaldo,RecSaldoE,"
         "RecInspector",
         "RecPropuesta=Poliza,RecCodCia=Compania,RecCodPro=Proveedor,RecCodTom=Tomador,RecAntiguo="
         "Emision,RecProducto=Ramo,RecCodMot=Motivo,RecForPag=ForPago,RecFecSitA=FSitA,RecFecSitS="
         "FSitS,RecFecSitC=FSitC,RecFecFac=FecCargo",
         "",
         "RecPrimaE,RecBonificaE,RecImpuestoE,RecConsorcioE,RecRecExtE,RecTotalE,RecComAE,RecIRAE,"
         "RecCNetAE,RecLiqAE,RecComSE,RecIRSE,RecCNetSE,RecLiqSE,RecComCE,RecIRCE,RecCNetCE,"
         "RecLiqCE,RecEntregaE,RecAnticipoE,RecCobradoE,RecLiqA,RecLiqS,RecLiqC,RecCNetA,RecCNetS,"
         "RecCNetC,RecSaldo,RecSaldoE",
         "RecCodMot"},
        {"Sin", "siniestr", "Siniestro",
         "SinCodigo,SinTipo,SinCodCia,SinCodSub,SinProveedor,SinPropuesta,SinCodPrd,SinCodTom,"
         "SinMatRef,SinRiesgo,SinFecSin,SinHorSin,SinVia,SinDireccion,SinPostal,SinCodPob,"
         "SinCodPrv,SinFecAlta,SinHorAlta,SinFecBaja,SinSinCia,SinCodCla,SinLesion,SinDes,SinDano,"
         "SinCodTal,SinFecRep,SinInfTal,SinCodPer,SinFecPer,SinInfPer,SinConNom,SinConApe,"
         "SinConApeNom,SinConNif,SinConVia,SinConDir,SinConPos,SinConCodPob,SinConCodPrv,SinConTlf,"
         "SinConFecNac,SinConFecCar,SinConTipCar,SinDesLes,SinSit,SinObs,SinClave,SinNomApe,"
         "SinConNomApe,SinPoblacion,SinProvincia,SinConPoblacion,SinConProvincia,SinIDPais,"
         "SinIDPaisCond,SinPais,SinPaisCond",
         "SinCodCia=Compania,SinCodSub=SubAgente,SinPropuesta=Poliza,SinCodPrd=Ramo,SinCodTom="
         "Tomador,SinCodPob=Poblacion,SinCodPrv=Provincia,SinCodCla=Clave,SinCodTal=Taller,"
         "SinFecRep=FecTal,SinCodPer=Perito,SinConNom=NomCond,SinConApe=ApeCond,SinConApeNom="
         "Conductor,SinConNif=NifCond,SinConVia=ViaCond,SinConDir=DirCond,SinConPos=PosCond,"
         "SinConCodPob=PobCond,SinConCodPrv=PrvCond,SinConTlf=TlfCOnd,SinConFecNac=NacCond,"
         "SinConFecCar=CarCond,SinConTipCar=TipCarCond",
         "SinClave=SinCla.Clave@Clave,SinPoblacion=Pob.Poblacion@Poblacion,SinProvincia=Prv."
         "Provincia@Provincia,SinConPoblacion=Pob.Poblacion@PobCond,SinConProvincia=Prv.Provincia@"
         "PrvCond,SinPais=Pai.Pais@IDPais,SinPaisCond=Pai.Pais@IDPaisCond",
         "SinNomApe,SinConNomApe",
         "SinCodPob,SinCodPrv,SinCodTal,SinConCodPob,SinConCodPrv,SinIDPais,SinIDPaisCond"},
        {"Tal", "taller", "Taller o empresa de servicios",
         "TalCodigo,TalFecha,TalNombre,TalNif,TalPersona,TalVia,TalDireccion,TalPostal,TalCodPob,"
         "TalCodPrv,TalTelefono1,TalTelefono2,TalFax,TalMovil,TalEmail,TalNota,TalFoto,"
         "TalPoblacion,TalProvincia,TalMarca,TalIDPais,TalPais",
         "TalCodPob=Poblacion,TalCodPrv=Provincia",
         "TalPoblacion=Pob.Poblacion@Poblacion,TalProvincia=Prv.Provincia@Provincia,TalPais=Pai."
         "Pais@IDPais",
         "", "TalCodPob,TalCodPrv,TalFoto,TalIDPais"},
        {"SinCon", "sincon", "Siniestro - Contrario",
         "SinConCodigo,SinConSiniestro,SinConCompania,SinConAgencia,SinConTlfAge,SinConMatRef,"
         "SinConRiesgo,SinConPoliza,SinConSinCia,SinConLesion,SinConTaller,SinConInfTal,"
         "SinConFecRep,SinConPerito,SinConFecPer,SinConTomNom,SinConTomApe,SinConTomApeNom,"
         "SinConTomNif,SinConTomVia,SinConTomDir,SinConTomPos,SinConTomPob,SinConTomPrv,"
         "SinConTomTlf,SinConConNom,SinConConApe,SinConConApeNom,SinConConNif,SinConConVia,"
         "SinConConDir,SinConConPos,SinConConCodPob,SinConCodCodPrv,SinConConTlf,SinConConFecNac,"
         "SinConConFecCar,SinConConTipPer,SinConDesLes,SinConDes,SinConDano,SinConInfPer,"
         "SinConNota,SinConTomNomApe,SinConConNomApe,SinConTomPoblacion,SinConTomProvincia,"
         "SinConConPoblacion,SinConConProvincia,SinConIDPaisTom,SinConIDPaisCond,SinConPaisTom,"
         "SinConPaisCond",
         "SinConFecRep=FecTal,SinConTomNom=NomTom,SinConTomApe=ApeTom,SinConTomApeNom=Tomador,"
         "SinConTomNif=NifTom,SinConTomVia=ViaTom,SinConTomDir=DirTom,SinConTomPos=PosTom,"
         "SinConTomPob=PobTom,SinConTomPrv=PrvTom,SinConTomTlf=TlfTom,SinConConNom=NomCond,"
         "SinConConApe=ApeCond,SinConConApeNom=Conductor,SinConConNif=NifCond,SinConConVia=ViaCond,"
         "SinConConDir=DirCond,SinConConPos=PosCond,SinConConCodPob=PobCond,SinConCodCodPrv="
         "PrvCond,SinConConTlf=TlfCond,SinConConFecNac=NacCond,SinConConFecCar=CarCond,"
         "SinConConTipPer=TipCarCond,SinConNota=Obs",
         "SinConTomPoblacion=Pob.Poblacion@PobTom,SinConTomProvincia=Prv.Provincia@PrvTom,"
         "SinConConPoblacion=Pob.Poblacion@PobCond,SinConConProvincia=Prv.Provincia@PrvCond,"
         "SinConPaisTom=Pai.Pais@IDPaisTom,SinConPaisCond=Pai.Pais@IDPaisCond",
         "SinConTomNomApe,SinConConNomApe",
         "SinConCodigo,SinConTaller,SinConPerito,SinConTomPob,SinConTomPrv,SinConConCodPob,"
         "SinConCodCodPrv,SinConIDPaisTom,SinConIDPaisCond"},
        {"PolApe", "PolApe", "Propuesta y póliza - Apéndice",
         "PolApeCodigo,PolApePoliza,PolApeFecha,PolApeEfecto,PolApeConcepto,PolApeRecibido,"
         "PolApeSit",
         "", "", "", "PolApePoliza"},
        {"PolAse", "PolAse", "Propuesta y póliza - Asegurado",
         "PolAseCodigo,PolAsePoliza,PolAseFecAlta,PolAseFecBaja,PolAseNif,PolAseApeNom,"
         "PolAseApellidos,PolAseNombre,PolAseFecNac,PolAseCapital,PolAseNomApe,PolAseCapitalE",
         "PolAseApeNom=Asegurado", "", "PolAseNomApe,PolAseCapitalE", "PolAsePoliza"},
        {"PolRie", "PolRie", "Propuesta y póliza - Riesgo",
         "PolRieCodigo,PolRiePoliza,PolRieFecAlta,PolRieRiesgo,PolRieValor,PolRieFecBaja,"
         "PolRieValorE",
         "", "", "PolRieValorE", "PolRiePoliza"},
        {"SinPag", "sinpag", "Siniestro - Pago",
         "SinPagCodigo,SinPagSiniestro,SinPagConcepto,SinPagImporte,SinPagFecPago,SinPagImporteE",
         "", "", "SinPagImporteE", "SinPagSiniestro"},
        {"Ent", "Entrega", "Entrega a cuenta",
         "EntCodigo,EntFecha,EntConcepto,EntImporte,EntCodCli,EntCodSub,EntRecibo,EntImporteE",
         "EntCodCli=Cliente,EntCodSub=Subagente", "", "EntImporteE", ""},
        {"Ant", "Anticipo", "Anticipos compañías / proveedores",
         "AntCodigo,AntFecha,AntConcepto,AntImporte,AntCodCia,AntCodPro,AntRecibo,AntImporteE",
         "AntCodCia=Compania,AntCodPro=Proveedor", "", "AntImporteE", ""},
        {"Cor", "CorDet", "Correspondencia",
         "CorCodCli,CorCodPol,CorCodRec,CorCodSin,CorNombre,CorApellidos,CorNif,CorVia,"
         "CorDireccion,CorPostal,CorPoblacion,CorProvincia,CorTelefono1,CorTelefono2,CorFax,"
         "CorMovil,CorEmail,CorPersona,CorNomApe,CorCodigo,CorCor,CorProfesion,CorMedio,CorEnviado,"
         "CorPais",
         "CorCodCli=Cliente,CorCodPol=Poliza,CorCodRec=Recibo,CorCodSin=Siniestro", "", "CorNomApe",
         "CorCodPol,CorCodRec,CorCodSin,CorCor"},
        {"Avi", "AviCobDe", "Aviso de cobro",
         "AviCodigo,AviRecibo,AviApellidos,AviNombre,AviNif,AviVia,AviDireccion,AviPostal,"
         "AviPoblacion,AviProvincia,AviAviso",
         "", "", "", "AviRecibo,AviAviso"},
        {"RecBan", "RecBanD", "Remesa banco",
         "RecBanCodigo,RecBanRecBan,RecBanRecibo,RecBanEntidad,RecBanSucursal,RecBanControl,"
         "RecBanCuenta,RecBanBanNom,RecBanBanApe,RecBanBanNif,RecBanImporte,RecBanSit,RecBanImpDev,"
         "RecBanFecDev,RecBanBanco,RecBanBanNomApe,RecBanNC,RecBanImporteE,RecBanImpDevE",
         "RecBanBanNom=NomTitular,RecBanBanApe=ApeTitular,RecBanBanNif=NifTitular",
         "RecBanBanco=Ban.Nombre@Entidad", "RecBanBanNomApe,RecBanNC,RecBanImporteE,RecBanImpDevE",
         "RecBanRecBan,RecBanRecibo"},
        {"Rem", "RecBan", "No",
         "RemCodigo,RemTitulo,RemFecha,RemEntidad,RemSucursal,RemControl,RemCuenta,RemImputa,"
         "RemSit,RemFSit,RemSufijo,RemBanco,RemNC,RemPdc",
         "", "RemBanco=Ban.Nombre@Entidad", "RemNC", ""},
        {"Prp", "cliente", "Propietario",
         "PrpCodigo,PrpApellidos,PrpNombre,PrpApeNom,PrpNif,PrpVia,PrpDireccion,PrpPostal,"
         "PrpCodPob,PrpCodPrv,PrpCodPrf,PrpTelefono1,PrpTelefono2,PrpFax,PrpMovil,PrpFecNac,"
         "PrpFecPer,PrpTipPer,PrpEstado,PrpSexo,PrpNota,PrpFoto,PrpBanNom,PrpBanApe,PrpBanNif,"
         "PrpEntidad,PrpSucursal,PrpControl,PrpFecha,PrpCorVia,PrpCorDir,PrpCorPos,PrpCorCodPob,"
         "PrpCorCodPrv,PrpPeso,PrpTalla,PrpZurdo,PrpFumador,PrpCodPag,PrpCodSub,PrpPersona,"
         "PrpPoblacion,PrpProvincia,PrpProfesion,PrpPago,PrpCorPob,PrpCorPrv,PrpBanco,PrpNomApe,"
         "PrpBanNomApe,PrpNC,PrpEmail,PrpCuenta",
         "PrpApeNom=Cliente,PrpCodPob=Poblacion,PrpCodPrv=Provincia,PrpCodPrf=Profesion,PrpFecNac="
         "FechaNac,PrpFecPer=FechaCar,PrpTipPer=TipoCarnet,PrpNota=Observaciones,PrpBanNom="
         "NomTitular,PrpBanApe=ApeTitular,PrpBanNif=NifTitular,PrpCorVia=ViaCorreo,PrpCorDir="
         "DirCorreo,PrpCorPos=PosCorreo,PrpCorCodPob=PobCorreo,PrpCorCodPrv=PrvCorreo,PrpCodPag="
         "Pago,PrpCodSub=Agente",
         "PrpPoblacion=Pob.Poblacion@Poblacion,PrpProvincia=Prv.Provincia@Provincia,PrpProfesion="
         "Prf.Profesion@Profesion,PrpPago=Pag.Forma@Pago,PrpCorPob=Pob.Poblacion@PobCorreo,"
         "PrpCorPrv=Prv.Provincia@PrvCorreo,PrpBanco=Ban.Nombre@Entidad",
         "PrpNomApe,PrpBanNomApe,PrpNC",
         "PrpCodPob,PrpCodPrv,PrpCodPrf,PrpFoto,PrpCorCodPob,PrpCorCodPrv,PrpCodPag,PrpCodSub"},
        {"Pat", "Patrimo", "Patrimonio/Riesgo",
         "PatIDPatrimonio,PatPatrimonio,PatTipo,PatIDCliente,PatIDPropietario,PatFechaAlta,"
         "PatMatRef,PatNota,PatEstado,PatVia,PatDireccion,PatPostal,PatIDPais,PatIDProvincia,"
         "PatIDPoblacion,PatIDUsoPatrimonio,PatIDClasePatrimonio,PatPoblacion,PatProvincia,PatPais,"
         "PatValor,PatFechaCreado,PatFechaCaduca,PatFechaIT,PatUso,PatClase,PatDescripcion,"
         "PatEmbarcaBandera,PatEmbarcaAtraque,PatEmbarcaZonaNavega,PatEmbarcaTripula,"
         "PatEmbarcaPasajero,PatEmbarcaEslora,PatEmbarcaManga,PatEmbarcaCalado,PatInmuRegimen,"
         "PatInmuSuperficie,PatInmuGaraje,PatInmuPlanta,PatInmuAscensor,PatOrganizaAmbito,"
         "PatOrganizaTipoActividad,PatOrganizaVolumen,PatOrganizaVenta,PatOrganizaEmpleado,"
         "PatOrganizaCliente,PatPersonaCivil,PatPersonaHijo,PatPersonaAltura,PatPersonaPeso,"
         "PatPersonaIngreso,PatPersonaLaboral,PatPersonaEstudio,PatVehiculoCombustible,"
         "PatVehiculoPuerta,PatVehiculoPotencia,PatVehiculoPlaza,PatVehiculoPma,PatVehiculoAmbito,"
         "PatVehiculoRemolque,PatVehiculoBastidor,PatInmuSuperficieTotal,PatInmuZona,"
         "PatInmuVivienda,PatInmuLocal,PatFechaFin,PatFechaMatricula,PatVehiculoCilindrada,"
         "PatVehiculoColor",
         "",
         "PatPoblacion=Pob.Poblacion@IDPoblacion,PatProvincia=Prv.Provincia@IDProvincia,PatPais="
         "Pai.Pais@IDPais",
         "",
         "PatIDCliente,PatIDPropietario,PatIDPais,PatIDProvincia,PatIDPoblacion,PatIDUsoPatrimonio,"
         "PatIDClasePatrimonio"},
        {"Man", "CliMan", "Mandato bancario",
         "ManIDClienteMandato,ManIDCliente,ManClienteMandato,ManFechaMandato,ManIDTipoMandato,"
         "ManIDTipoPago,ManTitular,ManNif,ManTipoMandato,ManTipoPago,ManBanco,ManNumeroCuenta,"
         "ManEntidad",
         "", "ManBanco=Ban.Nombre@Entidad", "ManTipoMandato,ManTipoPago",
         "ManIDCliente,ManClienteMandato,ManIDTipoMandato,ManIDTipoPago"},
        {"Ins", "tblInspector", "Inspector",
         "InsIDInspector,InsInspector,InsNombre,InsNif,InsVia,InsDireccion,InsPostal,"
         "InsIDPoblacion,InsIDProvincia,InsFax,InsMovil,InsCorreo,InsNota,InsEstado,InsPersona,"
         "InsFecha,InsApellidos,InsTelefono2,InsTelefono1,InsMarca,InsIDPais,InsPais,InsPoblacion,"
         "InsProvincia",
         "",
         "InsPais=Pai.Pais@IDPais,InsPoblacion=Pob.Poblacion@IDPoblacion,InsProvincia=Prv."
         "Provincia@IDProvincia",
         "", "InsIDPoblacion,InsIDProvincia,InsEstado,InsIDPais"},
        {"Mem", "Usuario", "Membrete",
         "MemEmpresa,MemNombre,MemNif,MemVia,MemDireccion,MemPostal,MemPoblacion,MemProvincia,"
         "MemTelefono1,MemTelefono2,MemFax,MemWeb,MemEmail,MemRM,MemDgs",
         "", "",
         "MemEmpresa,MemNombre,MemNif,MemVia,MemDireccion,MemPostal,MemPoblacion,MemProvincia,"
         "MemTelefono1,MemTelefono2,MemFax,MemWeb,MemEmail,MemRM,MemDgs",
         ""},
        {"CiaCon", "compania", "Compañía contrario",
         "CiaConCodigo,CiaConCodDgs,CiaConNombre,CiaConCif,CiaConVia,CiaConDireccion,CiaConPostal,"
         "CiaConCodPob,CiaConCodPrv,CiaConTelefono1,CiaConTelefono2,CiaConFax,CiaConEmail,"
         "CiaConCenVia,CiaConCenDir,CiaConCenPos,CiaConCenCodPob,CiaConCenCodPrv,CiaConCenTl1,"
         "CiaConCenTl2,CiaConCenFax,CiaConCenEma,CiaConNota,CiaConLogo,CiaConCodPag,CiaConAgencia,"
         "CiaConFecCon,CiaConCodPerA,CiaConCodPerD,CiaConLiqDia,CiaConPoblacion,CiaConProvincia,"
         "CiaConCenPob,CiaConCenPrv,CiaConPago",
         "CiaConNombre=Compania,CiaConCodPob=Poblacion,CiaConCodPrv=Provincia,CiaConCenVia="
         "ViaSocial,CiaConCenDir=DirSocial,CiaConCenPos=PosSocial,CiaConCenCodPob=PobSocial,"
         "CiaConCenCodPrv=PrvSocial,CiaConCenTl1=Tlf1Social,CiaConCenTl2=Tlf2Social,CiaConCenFax="
         "FaxSocial,CiaConCenEma=EmaSocial,CiaConCodPag=Pago,CiaConCodPerA=PeritoA,CiaConCodPerD="
         "PeritoD",
         "CiaConPoblacion=Pob.Poblacion@Poblacion,CiaConProvincia=Prv.Provincia@Provincia,"
         "CiaConCenPob=Pob.Poblacion@PobSocial,CiaConCenPrv=Prv.Provincia@PrvSocial,CiaConPago=Pag."
         "Forma@Pago",
         "",
         "CiaConCodPob,CiaConCodPrv,CiaConCenCodPob,CiaConCenCodPrv,CiaConLogo,CiaConCodPag,"
         "CiaConCodPerA,CiaConCodPerD"},
        {"Hab", "cliente", "Conductor habitual",
         "HabCodigo,HabApellidos,HabNombre,HabApeNom,HabNif,HabVia,HabDireccion,HabPostal,"
         "HabCodPob,HabCodPrv,HabCodPrf,HabTelefono1,HabTelefono2,HabFax,HabMovil,HabFecNac,"
         "HabFecPer,HabTipPer,HabEstado,HabSexo,HabNota,HabFoto,HabBanNom,HabBanApe,HabBanNif,"
         "HabEntidad,HabSucursal,HabControl,HabFecha,HabCorVia,HabCorDir,HabCorPos,HabCorCodPob,"
         "HabCorCodPrv,HabPeso,HabTalla,HabZurdo,HabFumador,HabCodPag,HabCodSub,HabPersona,"
         "HabPoblacion,HabProvincia,HabProfesion,HabPago,HabCorPob,HabCorPrv,HabBanco,HabNomApe,"
         "HabBanNomApe,HabNC,HabEmail,HabCuenta",
         "HabApeNom=Cliente,HabCodPob=Poblacion,HabCodPrv=Provincia,HabCodPrf=Profesion,HabFecNac="
         "FechaNac,HabFecPer=FechaCar,HabTipPer=TipoCarnet,HabNota=Observaciones,HabBanNom="
         "NomTitular,HabBanApe=ApeTitular,HabBanNif=NifTitular,HabCorVia=ViaCorreo,HabCorDir="
         "DirCorreo,HabCorPos=PosCorreo,HabCorCodPob=PobCorreo,HabCorCodPrv=PrvCorreo,HabCodPag="
         "Pago,HabCodSub=Agente",
         "HabPoblacion=Pob.Poblacion@Poblacion,HabProvincia=Prv.Provincia@Provincia,HabProfesion="
         "Prf.Profesion@Profesion,HabPago=Pag.Forma@Pago,HabCorPob=Pob.Poblacion@PobCorreo,"
         "HabCorPrv=Prv.Provincia@PrvCorreo,HabBanco=Ban.Nombre@Entidad",
         "HabNomApe,HabBanNomApe,HabNC",
         "HabCodPob,HabCodPrv,HabCodPrf,HabFoto,HabCorCodPob,HabCorCodPrv,HabCodPag,HabCodSub"},
        {"Oca", "cliente", "Conductor ocasional",
         "OcaCodigo,OcaApellidos,OcaNombre,OcaApeNom,OcaNif,OcaVia,OcaDireccion,OcaPostal,"
         "OcaCodPob,OcaCodPrv,OcaCodPrf,OcaTelefono1,OcaTelefono2,OcaFax,OcaMovil,OcaFecNac,"
         "OcaFecPer,OcaTipPer,OcaEstado,OcaSexo,OcaNota,OcaFoto,OcaBanNom,OcaBanApe,OcaBanNif,"
         "OcaEntidad,OcaSucursal,OcaControl,OcaFecha,OcaCorVia,OcaCorDir,OcaCorPos,OcaCorCodPob,"
         "OcaCorCodPrv,OcaPeso,OcaTalla,OcaZurdo,OcaFumador,OcaCodPag,OcaCodSub,OcaPersona,"
         "OcaPoblacion,OcaProvincia,OcaProfesion,OcaPago,OcaCorPob,OcaCorPrv,OcaBanco,OcaNomApe,"
         "OcaBanNomApe,OcaNC,OcaEmail,OcaCuenta",
         "OcaApeNom=Cliente,OcaCodPob=Poblacion,OcaCodPrv=Provincia,OcaCodPrf=Profesion,OcaFecNac="
         "FechaNac,OcaFecPer=FechaCar,OcaTipPer=TipoCarnet,OcaNota=Observaciones,OcaBanNom="
         "NomTitular,OcaBanApe=ApeTitular,OcaBanNif=NifTitular,OcaCorVia=ViaCorreo,OcaCorDir="
         "DirCorreo,OcaCorPos=PosCorreo,OcaCorCodPob=PobCorreo,OcaCorCodPrv=PrvCorreo,OcaCodPag="
         "Pago,OcaCodSub=Agente",
         "OcaPoblacion=Pob.Poblacion@Poblacion,OcaProvincia=Prv.Provincia@Provincia,OcaProfesion="
         "Prf.Profesion@Profesion,OcaPago=Pag.Forma@Pago,OcaCorPob=Pob.Poblacion@PobCorreo,"
         "OcaCorPrv=Prv.Provincia@PrvCorreo,OcaBanco=Ban.Nombre@Entidad",
         "OcaNomApe,OcaBanNomApe,OcaNC",
         "OcaCodPob,OcaCodPrv,OcaCodPrf,OcaFoto,OcaCorCodPob,OcaCorCodPrv,OcaCodPag,OcaCodSub"},
        {"Ben", "cliente", "Beneficiario",
         "BenCodigo,BenApellidos,BenNombre,BenApeNom,BenNif,BenVia,BenDireccion,BenPostal,"
         "BenCodPob,BenCodPrv,BenCodPrf,BenTelefono1,BenTelefono2,BenFax,BenMovil,BenFecNac,"
         "BenFecPer,BenTipPer,BenEstado,BenSexo,BenNota,BenFoto,BenBanNom,BenBanApe,BenBanNif,"
         "BenEntidad,BenSucursal,BenControl,BenFecha,BenCorVia,BenCorDir,BenCorPos,BenCorCodPob,"
         "BenCorCodPrv,BenPeso,BenTalla,BenZurdo,BenFumador,BenCodPag,BenCodSub,BenPersona,"
         "BenPoblacion,BenProvincia,BenProfesion,BenPago,BenCorPob,BenCorPrv,BenBanco,BenNomApe,"
         "BenBanNomApe,BenNC,BenEmail,BenCuenta",
         "BenApeNom=Cliente,BenCodPob=Poblacion,BenCodPrv=Provincia,BenCodPrf=Profesion,BenFecNac="
         "FechaNac,BenFecPer=FechaCar,BenTipPer=TipoCarnet,BenNota=Observaciones,BenBanNom="
         "NomTitular,BenBanApe=ApeTitular,BenBanNif=NifTitular,BenCorVia=ViaCorreo,BenCorDir="
         "DirCorreo,BenCorPos=PosCorreo,BenCorCodPob=PobCorreo,BenCorCodPrv=PrvCorreo,BenCodPag="
         "Pago,BenCodSub=Agente",
         "BenPoblacion=Pob.Poblacion@Poblacion,BenProvincia=Prv.Provincia@Provincia,BenProfesion="
         "Prf.Profesion@Profesion,BenPago=Pag.Forma@Pago,BenCorPob=Pob.Poblacion@PobCorreo,"
         "BenCorPrv=Prv.Provincia@PrvCorreo,BenBanco=Ban.Nombre@Entidad",
         "BenNomApe,BenBanNomApe,BenNC",
         "BenCodPob,BenCodPrv,BenCodPrf,BenFoto,BenCorCodPob,BenCorCodPrv,BenCodPag,BenCodSub"},
        {"PerCon", "perito", "Perito contrario",
         "PerConCodigo,PerConFecha,PerConPerito,PerConApellidos,PerConNombre,PerConNif,PerConVia,"
         "PerConDireccion,PerConPostal,PerConCodPob,PerConCodPrv,PerConTelefono1,PerConTelefono2,"
         "PerConFax,PerConMovil,PerConEmail,PerConNota,PerConFoto,PerConPersona,PerConCodPag,"
         "PerConPoblacion,PerConProvincia,PerConNomApe,PerConIDPais,PerConMarca,PerConPais",
         "PerConCodPob=Poblacion,PerConCodPrv=Provincia,PerConCodPag=Pago",
         "PerConPoblacion=Pob.Poblacion@Poblacion,PerConProvincia=Prv.Provincia@Provincia,"
         "PerConPais=Pai.Pais@IDPais",
         "PerConNomApe", "PerConCodPob,PerConCodPrv,PerConFoto,PerConCodPag,PerConIDPais"},
        {"TalCon", "taller", "Taller o empresa de servicios contrario",
         "TalConCodigo,TalConFecha,TalConNombre,TalConNif,TalConPersona,TalConVia,TalConDireccion,"
         "TalConPostal,TalConCodPob,TalConCodPrv,TalConTelefono1,TalConTelefono2,TalConFax,"
         "TalConMovil,TalConEmail,TalConNota,TalConFoto,TalConPoblacion,TalConProvincia,"
         "TalConMarca,TalConIDPais,TalConPais",
         "TalConCodPob=Poblacion,TalConCodPrv=Provincia",
         "TalConPoblacion=Pob.Poblacion@Poblacion,TalConProvincia=Prv.Provincia@Provincia,"
         "TalConPais=Pai.Pais@IDPais",
         "", "TalConCodPob,TalConCodPrv,TalConFoto,TalConIDPais"},
        {"Pob", "poblacio", "No", "PobCodigo,PobPoblacion", "", "", "", "PobCodigo,PobPoblacion"},
        {"Prv", "provinci", "No", "PrvCodigo,PrvProvincia", "", "", "", "PrvCodigo,PrvProvincia"},
        {"Prf", "profesio", "No", "PrfCodigo,PrfProfesion", "", "", "", "PrfCodigo,PrfProfesion"},
        {"Pag", "Pago", "No", "PagCodigo,PagForma", "", "", "", "PagCodigo,PagForma"},
        {"Ban", "entidad", "No", "BanEntidad,BanNombre", "", "", "", "BanEntidad,BanNombre"},
        {"Ram", "grupo", "No", "RamCodigo,RamGrupo", "", "", "", "RamCodigo,RamGrupo"},
        {"ClaRie", "ClaRie", "No", "ClaRieCodigo,ClaRieTipo,ClaRieClase", "", "", "",
         "ClaRieCodigo,ClaRieTipo,ClaRieClase"},
        {"UsoRie", "UsoRie", "No", "UsoRieCodigo,UsoRieTipo,UsoRieUso", "", "", "",
         "UsoRieCodigo,UsoRieTipo,UsoRieUso"},
        {"MotAnu", "motivo", "No", "MotAnuCodigo,MotAnuTipo,MotAnuMotivo", "", "", "",
         "MotAnuCodigo,MotAnuTipo,MotAnuMotivo"},
        {"SinCla", "sincla", "No", "SinClaCodigo,SinClaTipo,SinClaClave", "", "", "",
         "SinClaCodigo,SinClaTipo,SinClaClave"},
        {"Pai", "tblPais", "No", "PaiIDPais,PaiPais,PaiContinente,PaiIDIdioma", "", "", "",
         "PaiIDPais,PaiPais,PaiContinente,PaiIDIdioma"},
        {"Idi", "tblIdioma", "No", "IdiIDIdioma,IdiIdioma", "", "", "", "IdiIDIdioma,IdiIdioma"},
        {"CliSub", "subagent", "No", "CliSubCodigo,CliSubSubagente", "", "", "",
         "CliSubCodigo,CliSubSubagente"},
    };
    // The table is built on the first call and lasts until the program ends, so callers can hold
    // the reference, or pointers to its entries, without copying. It is const, so the vocabulary
    // cannot be extended at run time and a change is made in the list above. The entries labelled
    // "No" towards the end, from Pob to CliSub, are the ones the lookups point to, such as Pai for
    // PatPais or MotAnu for PolMotivo; removing one would leave those fields without their source.
    // Mem differs from the rest in that its computed list repeats its whole field list, so none of
    // its fields follows the column rule.
    return t;
}

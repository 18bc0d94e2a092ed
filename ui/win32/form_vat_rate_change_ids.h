// The identifiers of the main window's layout resource and of its components, named after
// the components. Read by the resource compiler and by the window's code.
#pragma once

#define IDD_FormVATRateChange 100

#define IDC_GroupBox1 1001
#define IDC_Label1 1002
#define IDC_Label2 1003
#define IDC_GroupBox2 1004
#define IDC_Label3 1005
#define IDC_Label4 1006
#define IDC_EditRate 1007
#define IDC_ButtonUpdate 1008
#define IDC_GroupBox3 1009
#define IDC_LabelMessage 1010
#define IDC_ButtonPickFile 1011
